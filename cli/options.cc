/*
 * Turns the program's arguments into an Options value and writes its --help, both from the one
 * kOptions table. Each entry in the table gives an option's short and long names, the name of its
 * value, its help in English and Russian, and an apply function that checks the value and sets the
 * matching field. ParseCommandLine finds each argument's entry with FindLong or FindShort and
 * calls its apply. HelpText walks the same table in order, wrapping each help with AppendOption
 * and AppendWrapped for a terminal, or leaving it unwrapped for a message box. CheckCombinations
 * then refuses, in a parsed Options, pairs of options that cannot go together.
 */
#include "cli/options.h"

#include <algorithm>
#include <iterator>

#include "front_end/texts.h"

namespace skarvel {
namespace {

// Where the help of each option begins in --help, and the widest line it
// fills, in characters: an 80-column terminal shows each line whole.
constexpr std::size_t kHelpColumn = 20;
constexpr std::size_t kLineWidth = 79;

// A flag's option: it sets its field of Options.
template <bool Options::*kField>
std::optional<UsageError> Set(std::string_view, const Texts&, Options& options) {
  options.*kField = true;
  return std::nullopt;
}

// Splits a comma list, dropping one leading dot of each piece and every empty piece: ".htm,,php"
// gives {"htm", "php"}, "..htm" keeps ".htm", and "," or "" give an empty vector.
std::vector<std::string> SplitExtensions(std::string_view list) {
  std::vector<std::string> extensions;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string_view one = list.substr(0, comma);
    if (!one.empty() && one.front() == '.') one.remove_prefix(1);
    if (!one.empty()) extensions.emplace_back(one);
    // With no comma left the last piece has been taken and the loop ends; otherwise it goes on
    // after the comma, so a trailing comma adds nothing.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return extensions;
}

// Each --precompress replaces the list made by the one before it, and keeps each encoding once, in
// the order first named: "br,gz,br" gives kBrotli then kGzip.
std::optional<UsageError> SetPrecompress(std::string_view value, const Texts& texts,
                                         Options& options) {
  // Refused before the value is looked at when this build cannot compress, so the error speaks of
  // the build and not of the value.
  if (!CanPrecompress()) return UsageError{std::string(texts.NoPrecompression())};
  options.precompress.clear();
  for (const std::string& name : SplitExtensions(value)) {
    const auto encodings = Encodings();
    const auto found = std::find_if(encodings.begin(), encodings.end(),
                                    [&name](const EncodingName& e) { return e.name == name; });
    // Names match exactly: "gz" is found but "GZ" is not; ".gz" works only because SplitExtensions
    // already dropped its dot.
    if (found == encodings.end()) return UsageError{texts.UnknownEncoding(name)};
    if (std::find(options.precompress.begin(), options.precompress.end(), found->encoding) ==
        options.precompress.end()) {
      options.precompress.push_back(found->encoding);
    }
  }
  // Reached when the list held only commas or dots, as in ",,"; the whole value goes into the
  // error.
  if (options.precompress.empty()) return UsageError{texts.UnknownEncoding(value)};
  return std::nullopt;
}

// Accepts only decimal digits, at least one, with a result above zero: "", "0", "-4" and "4x" are
// refused.
std::optional<UsageError> SetJobs(std::string_view value, const Texts& texts, Options& options) {
  unsigned jobs = 0;
  for (char c : value) {
    // Checked before each new digit, so jobs never grows past what jobs * 10 + 9 can hold:
    // "100009" passes (10000 before its last digit), while "1000000" is refused at its seventh
    // digit, where jobs is already 100000.
    if (c < '0' || c > '9' || jobs > 10000) return UsageError{texts.BadJobs(value)};
    jobs = jobs * 10 + static_cast<unsigned>(c - '0');
  }
  // The loop does not run for an empty value, so that value is refused here; "000" ends with jobs
  // 0 and is refused too.
  if (value.empty() || jobs == 0) return UsageError{texts.BadJobs(value)};
  options.jobs = jobs;
  return std::nullopt;
}

std::optional<UsageError> SetExtensions(std::string_view value, const Texts& texts,
                                        Options& options) {
  // Replaces the default page extensions rather than adding to them.
  options.extensions = SplitExtensions(value);
  if (options.extensions.empty()) return UsageError{std::string(texts.EmptyExtensions())};
  return std::nullopt;
}

// The order of the table is the order --help lists the options in; the fifth field marks options
// left out of the message-box help, the sixth those dropped when the build cannot compress.
constexpr OptionSpec kOptions[] = {
    {'r',
     "recursive",
     {},
     {"walk the folders named, with all folders inside them; pages are "
      "files .htm, .html, .shtm, .shtml and .xhtml, except \"BackUp - *\"; "
      "links to folders are not followed",
      "обходить названные папки со всеми вложенными; страницы — "
      "файлы .htm, .html, .shtm, .shtml и .xhtml, кроме \"BackUp - *\"; "
      "ссылки на папки не обходятся"},
     Set<&Options::recursive>},
    {'\0',
     "ext",
     {"LIST", "СПИСОК"},
     {"other page extensions, separated by commas: --ext=htm,php; -r picks "
      "files by them, and files named are taken for pages",
      "другие расширения страниц, через запятую: --ext=htm,php; по ним "
      "-r выбирает файлы, а названные файлы считаются страницами"},
     SetExtensions},
    {'j',
     "jobs",
     {"N", "N"},
     {"compact N files at once (by default as many as there are cores)",
      "сжимать N файлов сразу (по умолчанию — по числу ядер)"},
     SetJobs},
    {'c',
     "stdout",
     {},
     {"write compacted pages to standard output; files are not changed, "
      "no backups",
      "писать сжатые страницы в стандартный вывод; файлы не меняются, "
      "копий нет"},
     Set<&Options::to_stdout>,
     true},
    {'o',
     "output",
     {"FILE", "ФАЙЛ"},
     {"write the compacted page (one) to FILE; the original is not changed, "
      "no backup",
      "записать сжатую страницу (одну) в ФАЙЛ; исходный не меняется, "
      "копии нет"},
     [](std::string_view value, const Texts&, Options& o) -> std::optional<UsageError> {
       // No check here: any value, even an empty one, is stored as it is.
       o.output = std::string(value);
       return std::nullopt;
     }},
    {'n',
     "dry-run",
     {},
     {"write nothing, only tell how much would be saved",
      "ничего не записывать, только сообщить, сколько бы сэкономилось"},
     Set<&Options::dry_run>},
    {'v',
     "verbose",
     {},
     {"sizes before and after for each file, and a total at the end",
      "для каждого файла — размеры до и после, в конце — итог"},
     Set<&Options::verbose>},
    {'\0',
     "json",
     {},
     {"a report for programs on standard output: one JSON object a line "
      "for each file and the totals, in English whatever the language",
      "отчёт для программ в стандартный вывод: по объекту JSON на строку "
      "для каждого файла и итог, на английском, какой бы ни был язык"},
     Set<&Options::json>,
     true},
    {'q',
     "quiet",
     {},
     {"report nothing, not even errors: only the exit status tells of them",
      "ничего не сообщать, даже ошибки: о них скажет только код возврата"},
     Set<&Options::quiet>},
    {'\0',
     "best",
     {},
     {"compact harder: also take out what the HTML standard lets a browser "
      "build the same document without: optional end tags, quotes and "
      "empty values of attributes, the \"/\" of void elements",
      "сжимать сильнее: убрать и то, без чего по стандарту HTML браузер "
      "строит тот же документ, — необязательные закрывающие теги, "
      "кавычки и пустые значения атрибутов, \"/\" пустых элементов"},
     Set<&Options::best>},
    {'\0',
     "precompress",
     {"LIST", "СПИСОК"},
     {"put compressed copies of each compacted page beside it for a web "
      "server: gz, br, zst separated by commas (page.html.gz, .br, .zst), "
      "with the page's time and permissions; copies up to date stay",
      "положить рядом со сжатой страницей её сжатые копии для веб-сервера: "
      "gz, br, zst через запятую (page.html.gz, .br, .zst) — с тем же "
      "временем изменения и правами; актуальные копии не пишутся заново"},
     SetPrecompress,
     false,
     true},
    {'\0',
     "site-root",
     {"DIR", "ПАПКА"},
     {"the site's root folder, where stylesheet addresses beginning with "
      "\"/\" lead (by default the folder given to -r, or the page's own); "
      "no stylesheet outside it is read",
      "корневая папка сайта, куда ведут адреса таблиц стилей, начинающиеся "
      "с \"/\" (по умолчанию папка, заданная с -r, или папка страницы); "
      "таблицы стилей вне её не читаются"},
     [](std::string_view value, const Texts& texts, Options& o) -> std::optional<UsageError> {
       // An attached empty value such as "--site-root=" is refused here; a value missing at the
       // end of the arguments is already refused by ParseCommandLine.
       if (value.empty()) return UsageError{texts.MissingArgument("--site-root")};
       o.site_root = std::string(value);
       return std::nullopt;
     }},
    {'\0',
     "assume-default-css",
     {},
     {"take stylesheets that cannot be read (on another host, outside the "
      "site root) to leave blocks alone, instead of keeping a space beside "
      "every block's tags for them",
      "считать, что таблицы стилей, которые не прочесть (на другом сервере, "
      "вне корня сайта), не меняют блоков, а не оставлять ради них пробел у "
      "тегов каждого блока"},
     Set<&Options::assume_default_css>},
    {'\0',
     "backup-dir",
     {"DIR", "ПАПКА"},
     {"keep backups not beside the files but in DIR, at each file's full "
      "path with links followed (/srv/site/a.html -> DIR/srv/site/a.html); "
      "folders are made as needed",
      "класть резервные копии не рядом, а в ПАПКУ, по полному пути файла "
      "без ссылок (/srv/site/a.html ляжет в ПАПКА/srv/site/a.html); папки "
      "создаются"},
     [](std::string_view value, const Texts& texts, Options& o) -> std::optional<UsageError> {
       // As with --site-root, an empty DIR is refused, so an empty backup_dir still means backups
       // beside the files.
       if (value.empty()) return UsageError{texts.MissingArgument("--backup-dir")};
       o.backup_dir = std::string(value);
       return std::nullopt;
     }},
    {'\0',
     "restore",
     {},
     {"put back the backups of the pages named (with -r, of all pages in "
      "the folders), with their times, where a page is still as compacted; "
      "compressed copies of it go; the backups stay",
      "вернуть названным страницам (с -r — всем в папках) их резервные "
      "копии, с их временем, если страница не менялась после сжатия; её "
      "сжатые копии удаляются; резервные копии остаются"},
     Set<&Options::restore>},
    {'\0',
     "delete-backups",
     {},
     {"delete the backups of the pages named (with -r, of all pages in the "
      "folders) where the pages themselves are there",
      "удалить резервные копии названных страниц (с -r — всех в папках), "
      "если сами страницы на месте"},
     Set<&Options::delete_backups>},
    {'\0',
     "no-backup",
     {},
     {"compact in place with no backup: the original file is not kept!",
      "сжимать на месте без копии: исходный файл не сохраняется!"},
     Set<&Options::no_backup>},
    {'\0',
     "force",
     {},
     {"compact files that do not look like HTML pages too (without a page's "
      "extension and without HTML at their start, with binary data), and "
      "backups \"BackUp - *\"; never pages in UTF-16 or UTF-32; restore "
      "pages changed after compacting too",
      "сжимать и файлы, не похожие на HTML-страницы (без расширения "
      "страницы и без HTML в начале, с двоичными данными), и "
      "резервные копии \"BackUp - *\"; в UTF-16 и UTF-32 — никогда; "
      "восстанавливать и страницы, изменённые после сжатия"},
     Set<&Options::force>},
    {'h',
     "help",
     {},
     {"show this help and exit", "показать эту справку и выйти"},
     Set<&Options::help>},
    {'V',
     "version",
     {},
     {"show the version and exit", "показать версию и выйти"},
     Set<&Options::version>},
};

// Linear search by the long name without its dashes; null where no entry has it, which
// ParseCommandLine reports as an unknown option.
const OptionSpec* FindLong(std::string_view name) {
  const auto found =
      std::find_if(std::begin(kOptions), std::end(kOptions),
                   [name](const OptionSpec& spec) { return spec.long_name == name; });
  return found == std::end(kOptions) ? nullptr : &*found;
}

// Linear search by the letter; null for a letter no entry has.
const OptionSpec* FindShort(char letter) {
  const auto found =
      std::find_if(std::begin(kOptions), std::end(kOptions),
                   [letter](const OptionSpec& spec) { return spec.short_name == letter; });
  return found == std::end(kOptions) ? nullptr : &*found;
}

// Characters, not bytes, of UTF-8 text.
std::size_t Width(std::string_view text) {
  // A UTF-8 continuation byte has 10 in its top two bits, so counting the other bytes gives one
  // per character: a two-byte Cyrillic letter counts one, and so does the three-byte dash.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Takes from `text` the words up to the next space where a line may break:
// not inside a quoted name such as "BackUp - *", nor before a dash.
std::string_view NextUnbrokenRun(std::string_view& text) {
  std::size_t end = 0;
  bool quoted = false;
  for (; end < text.size(); ++end) {
    // Each double quote flips the state, so spaces between a pair of quotes never end a run.
    if (text[end] == '"') quoted = !quoted;
    if (text[end] != ' ' || quoted) continue;
    const std::string_view next = text.substr(end + 1);
    // A space before an ASCII or em dash does not end the run either, so the dash stays on the
    // line of the word before it and no line starts with one.
    if (next.starts_with("- ") || next.starts_with("\u2014 ")) continue;
    break;
  }
  const std::string_view run = text.substr(0, end);
  // Drops the run and the space after it; when the run reached the end of the text, end equals
  // size and min keeps remove_prefix within the view.
  text.remove_prefix(std::min(end + 1, text.size()));
  return run;
}

// Appends `text` with its lines wrapped at kLineWidth, each one after the
// first indented to `indent`; `column` is where the last line of `out` ends.
void AppendWrapped(std::string& out, std::size_t column, std::size_t indent,
                   std::string_view text) {
  // The first run is written with no break even if it is wider than the line, so an over-long word
  // still comes out; every later run needs a space or a newline before it.
  for (bool first = true; !text.empty(); first = false) {
    const std::string_view word = NextUnbrokenRun(text);
    // With column 69 and a 10-character word, 69 + 1 + 10 = 80 > 79, so the word goes to a new
    // line at `indent`.
    if (!first && column + 1 + Width(word) > kLineWidth) {
      out.append("\n").append(indent, ' ');
      column = indent;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += Width(word);
  }
  // Every call ends its text with a newline, so the next option starts on a line of its own.
  out += '\n';
}

// "  -o, --output=FILE" or "      --json", as --help shows an option.
std::string OptionNames(const OptionSpec& spec, const Texts& texts) {
  // Six spaces where there is no short name, as wide as "  -r, ", so every long name starts at
  // column 6.
  std::string names =
      spec.short_name ? std::string("  -") + spec.short_name + ", --" : std::string("      --");
  names += spec.long_name;
  // An empty English value name marks a flag; the value's name is shown in the language texts
  // picks, as in --output=ФАЙЛ.
  if (!spec.value_name.english.empty()) names.append("=").append(texts(spec.value_name));
  return names;
}

// An option's names and, from kHelpColumn on, its help; names too long for
// their column put the help on the next line, as GNU programs do.
void AppendOption(std::string& out, std::string_view names, std::string_view help) {
  out += names;
  std::size_t column = Width(names);
  // Names 19 or more wide leave no room for a space before column 20: "  -o, --output=FILE" is 19
  // wide, so its help starts on the next line, while "      --json", 12 wide, gets 8 spaces.
  if (column + 1 >= kHelpColumn) {
    out += '\n';
    column = 0;
  }
  // After a newline the column is 0, so this pads the help's first line to kHelpColumn.
  out.append(kHelpColumn - column, ' ');
  AppendWrapped(out, kHelpColumn, kHelpColumn, help);
}

}  // namespace

// Gives a read-only view of the same table the parser and --help read.
std::span<const OptionSpec> OptionTable() {
  return kOptions;
}

// Fills `options` argument by argument and stops at the first error, leaving in place what was set
// before it; a later use of an option overwrites an earlier one, while paths accumulate.
std::optional<UsageError> ParseCommandLine(const std::vector<std::string>& args, const Texts& texts,
                                           Options& options) {
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option's value: attached to it, or the next argument.
    auto value_of = [&](std::string_view attached,
                        bool has_attached) -> std::optional<std::string> {
      if (has_attached) return std::string(attached);
      // Taking the next argument moves i past it, so the outer loop does not read that value again
      // as a path or option: "-o -x" writes to a file named "-x".
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    // A lone "-" is shorter than two characters and so is kept as a path, the one for standard
    // input; after "--" every argument is a path, even "-r" or "/?".
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      if (!options_end && arg == "/?") {
        options.help = true;
      } else {
        options.paths.push_back(arg);
      }
    } else if (arg == "--") {
      options_end = true;
    } else if (arg.starts_with("--")) {
      // For "--jobs=4" the name is "--jobs" and the value "4"; without "=", the name is the whole
      // argument.
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      const bool has_value = equals != std::string::npos;
      const OptionSpec* spec = FindLong(std::string_view(name).substr(2));
      // A flag given a value, as in "--json=1", is reported as an unknown option, with the whole
      // argument.
      if (!spec || (spec->value_name.english.empty() && has_value)) {
        return UsageError{texts.UnknownOption(arg)};
      }
      std::string value;
      if (!spec->value_name.english.empty()) {
        const std::optional<std::string> given =
            value_of(has_value ? arg.substr(equals + 1) : std::string(), has_value);
        if (!given) return UsageError{texts.MissingArgument(name)};
        value = *given;
      }
      if (auto error = spec->apply(value, texts, options)) return error;
    } else {
      // A group such as "-rvj4" applies r and v, then j takes the rest, "4", and the group ends;
      // "-rj" as the last argument fails with no value for "-j".
      for (std::size_t k = 1; k < arg.size(); ++k) {
        const OptionSpec* spec = FindShort(arg[k]);
        if (!spec) return UsageError{texts.UnknownOption(arg)};
        if (spec->value_name.english.empty()) {
          if (auto error = spec->apply("", texts, options)) return error;
          continue;
        }
        // Whatever follows the letter is its value, even other letters: "-jr" gives -j the value
        // "r".
        const std::string rest = arg.substr(k + 1);
        const std::optional<std::string> value = value_of(rest, !rest.empty());
        if (!value) return UsageError{texts.MissingArgument(std::string("-") + arg[k])};
        if (auto error = spec->apply(*value, texts, options)) return error;
        // The value used up the rest of the group or came from the next argument, so no letters
        // are left to read.
        break;
      }
    }
  }
  return std::nullopt;
}

std::string HelpText(const Texts& texts, HelpLayout layout) {
  std::string help(texts.UsageLine());
  help += '\n';
  if (layout == HelpLayout::kMessageBox) {
    // The box wraps each line to its own width, in its own font; a bullet
    // (which every font with Cyrillic letters has) marks where an option begins.
    help.append(texts.Description()).append(" ").append(texts.PagesNote()).append("\n\n");
    for (const OptionSpec& spec : kOptions) {
      // Console-only options are of no use to a program started from a window, and --precompress
      // only where this build can compress.
      if (spec.needs_console || (spec.needs_compressors && !CanPrecompress())) continue;
      const std::string names = OptionNames(spec, texts);
      // Drops the spaces that align names in a terminal: "  -o, --output=FILE" becomes "-o,
      // --output=FILE".
      help.append("\u2022 ").append(names.substr(names.find('-'))).append(": ");
      help.append(texts(spec.help));
      help += '\n';
    }
    help.append("\u2022 --: ").append(texts.OptionsEnd()).append("\n\n");
    help.append(texts.ExitStatus());
    return help;
  }
  // Unlike the box, the terminal text also carries FilterNote, wrapped from column 0 with no
  // indent.
  AppendWrapped(help, 0, 0,
                std::string(texts.Description()) + " " + std::string(texts.FilterNote()) + " " +
                    std::string(texts.PagesNote()));
  help += '\n';
  for (const OptionSpec& spec : kOptions) {
    // Options that need a console stay in this layout; only --precompress can go, when the build
    // cannot compress.
    if (spec.needs_compressors && !CanPrecompress()) continue;
    AppendOption(help, OptionNames(spec, texts), texts(spec.help));
  }
  // "--" has no entry in the table, so its line is added by hand after the options.
  AppendOption(help, "  --", texts.OptionsEnd());
  help += '\n';
  AppendWrapped(help, 0, 0, texts.ExitStatus());
  return help;
}

// An empty list means no file was named; "-" anywhere in it names standard input.
bool ReadsStandardInput(const Options& options) {
  return options.paths.empty() ||
         std::find(options.paths.begin(), options.paths.end(), "-") != options.paths.end();
}

// The pairs are checked in this order, and the first one found is the one reported.
std::optional<UsageError> CheckCombinations(const Options& options, const Texts& texts,
                                            bool output_is_stdout) {
  const bool from_input = ReadsStandardInput(options);
  // Standard input must be the only source: "-" together with any file, or "-" twice, is refused.
  if (from_input && options.paths.size() > 1) return UsageError{std::string(texts.InputAlone())};
  if (options.output && options.to_stdout) return UsageError{std::string(texts.StdoutOrOutput())};
  if (options.restore && options.delete_backups) {
    return UsageError{std::string(texts.RestoreOrDelete())};
  }
  // Restoring and deleting work on the backups of files, so neither goes with standard input or
  // with pages sent elsewhere by -c or -o.
  if ((options.restore || options.delete_backups) &&
      (from_input || options.to_stdout || options.output)) {
    return UsageError{std::string(texts.BackupsNeedFiles())};
  }
  // The report and the pages cannot share standard output.
  if (options.json && (options.to_stdout || output_is_stdout || (from_input && !options.output))) {
    return UsageError{std::string(texts.JsonOrStdout())};
  }
  return std::nullopt;
}

}  // namespace skarvel
