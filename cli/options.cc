#include "cli/options.h"

#include <algorithm>
#include <iterator>

#include "front_end/texts.h"

namespace skarvel {
namespace {

// Where the help of each option begins in --help, in characters.
constexpr std::size_t kHelpColumn = 20;

std::optional<UsageError> Set(bool& field) {
  field = true;
  return std::nullopt;
}

std::vector<std::string> SplitExtensions(std::string_view list) {
  std::vector<std::string> extensions;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string_view one = list.substr(0, comma);
    if (!one.empty() && one.front() == '.') one.remove_prefix(1);
    if (!one.empty()) extensions.emplace_back(one);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return extensions;
}

std::optional<UsageError> SetPrecompress(std::string_view value, Options& options) {
  if (!CanPrecompress()) return UsageError{std::string(texts::kNoPrecompression)};
  options.precompress.clear();
  for (const std::string& name : SplitExtensions(value)) {
    const auto encodings = Encodings();
    const auto found = std::find_if(encodings.begin(), encodings.end(),
                                    [&name](const EncodingName& e) { return e.name == name; });
    if (found == encodings.end()) return UsageError{texts::UnknownEncoding(name)};
    if (std::find(options.precompress.begin(), options.precompress.end(), found->encoding) ==
        options.precompress.end()) {
      options.precompress.push_back(found->encoding);
    }
  }
  if (options.precompress.empty()) return UsageError{texts::UnknownEncoding(value)};
  return std::nullopt;
}

std::optional<UsageError> SetJobs(std::string_view value, Options& options) {
  unsigned jobs = 0;
  for (char c : value) {
    if (c < '0' || c > '9' || jobs > 10000) return UsageError{texts::BadJobs(value)};
    jobs = jobs * 10 + static_cast<unsigned>(c - '0');
  }
  if (value.empty() || jobs == 0) return UsageError{texts::BadJobs(value)};
  options.jobs = jobs;
  return std::nullopt;
}

std::optional<UsageError> SetExtensions(std::string_view value, Options& options) {
  options.extensions = SplitExtensions(value);
  if (options.extensions.empty()) return UsageError{std::string(texts::kEmptyExtensions)};
  return std::nullopt;
}

constexpr OptionSpec kOptions[] = {
    {'r', "recursive", "",
     "обходить названные папки со всеми вложенными; страницы —\n"
     "файлы .htm, .html, .shtm, .shtml и .xhtml, кроме \"BackUp - *\";\n"
     "ссылки на папки не обходятся",
     [](std::string_view, Options& o) { return Set(o.recursive); }},
    {'\0', "ext", "СПИСОК",
     "другие расширения страниц, через запятую: --ext=htm,php; по ним\n"
     "-r выбирает файлы, а названные файлы считаются страницами",
     SetExtensions},
    {'j', "jobs", "N", "сжимать N файлов сразу (по умолчанию — по числу ядер)", SetJobs},
    {'c', "stdout", "",
     "писать сжатые страницы в стандартный вывод; файлы не меняются,\n"
     "копий нет",
     [](std::string_view, Options& o) { return Set(o.to_stdout); }},
    {'o', "output", "ФАЙЛ",
     "записать сжатую страницу (одну) в ФАЙЛ; исходный не меняется,\n"
     "копии нет",
     [](std::string_view value, Options& o) -> std::optional<UsageError> {
       o.output = std::string(value);
       return std::nullopt;
     }},
    {'n', "dry-run", "", "ничего не записывать, только сообщить, сколько бы сэкономилось",
     [](std::string_view, Options& o) { return Set(o.dry_run); }},
    {'v', "verbose", "", "для каждого файла — размеры до и после, в конце — итог",
     [](std::string_view, Options& o) { return Set(o.verbose); }},
    {'\0', "json", "",
     "отчёт для программ в стандартный вывод: по объекту JSON на строку\n"
     "для каждого файла и итог, на английском, какой бы ни был язык",
     [](std::string_view, Options& o) { return Set(o.json); }},
    {'q', "quiet", "", "ничего не сообщать, даже ошибки: о них скажет только код возврата",
     [](std::string_view, Options& o) { return Set(o.quiet); }},
    {'\0', "best", "",
     "сжимать сильнее: убрать и то, без чего по стандарту HTML браузер\n"
     "строит тот же документ, — необязательные закрывающие теги,\n"
     "кавычки и пустые значения атрибутов, \"/\" пустых элементов",
     [](std::string_view, Options& o) { return Set(o.best); }},
    {'\0', "precompress", "СПИСОК",
     "положить рядом со сжатой страницей её сжатые копии для веб-сервера:\n"
     "gz, br, zst через запятую (page.html.gz, .br, .zst) — с тем же\n"
     "временем изменения и правами; актуальные копии не пишутся заново",
     SetPrecompress},
    {'\0', "backup-dir", "ПАПКА",
     "класть резервные копии не рядом, а в ПАПКУ, по тем же путям, что\n"
     "у файлов (site/a.html → ПАПКА/site/a.html); папки создаются",
     [](std::string_view value, Options& o) -> std::optional<UsageError> {
       if (value.empty()) return UsageError{texts::MissingArgument("--backup-dir")};
       o.backup_dir = std::string(value);
       return std::nullopt;
     }},
    {'\0', "restore", "",
     "вернуть названным страницам (с -r — всем в папках) их резервные\n"
     "копии, с их временем и правами; копии остаются",
     [](std::string_view, Options& o) { return Set(o.restore); }},
    {'\0', "delete-backups", "",
     "удалить резервные копии названных страниц (с -r — всех в папках),\n"
     "если сами страницы на месте",
     [](std::string_view, Options& o) { return Set(o.delete_backups); }},
    {'\0', "no-backup", "", "сжимать на месте без копии: исходный файл не сохраняется!",
     [](std::string_view, Options& o) { return Set(o.no_backup); }},
    {'\0', "force", "",
     "сжимать и файлы, не похожие на HTML-страницы (без расширения\n"
     "страницы и без HTML в начале, с двоичными данными), и\n"
     "резервные копии \"BackUp - *\"; в UTF-16 и UTF-32 — никогда",
     [](std::string_view, Options& o) { return Set(o.force); }},
    {'h', "help", "", "показать эту справку и выйти",
     [](std::string_view, Options& o) { return Set(o.help); }},
    {'V', "version", "", "показать версию и выйти",
     [](std::string_view, Options& o) { return Set(o.version); }},
};

const OptionSpec* FindLong(std::string_view name) {
  const auto found =
      std::find_if(std::begin(kOptions), std::end(kOptions),
                   [name](const OptionSpec& spec) { return spec.long_name == name; });
  return found == std::end(kOptions) ? nullptr : &*found;
}

const OptionSpec* FindShort(char letter) {
  const auto found =
      std::find_if(std::begin(kOptions), std::end(kOptions),
                   [letter](const OptionSpec& spec) { return spec.short_name == letter; });
  return found == std::end(kOptions) ? nullptr : &*found;
}

// Characters, not bytes, of UTF-8 text.
std::size_t Width(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::span<const OptionSpec> OptionTable() {
  return kOptions;
}

std::optional<UsageError> ParseCommandLine(const std::vector<std::string>& args, Options& options) {
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option's value: attached to it, or the next argument.
    auto value_of = [&](std::string_view attached,
                        bool has_attached) -> std::optional<std::string> {
      if (has_attached) return std::string(attached);
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      if (!options_end && arg == "/?") {
        options.help = true;
      } else {
        options.paths.push_back(arg);
      }
    } else if (arg == "--") {
      options_end = true;
    } else if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      const bool has_value = equals != std::string::npos;
      const OptionSpec* spec = FindLong(std::string_view(name).substr(2));
      if (!spec || (spec->value_name.empty() && has_value)) {
        return UsageError{texts::UnknownOption(arg)};
      }
      std::string value;
      if (!spec->value_name.empty()) {
        const std::optional<std::string> given =
            value_of(has_value ? arg.substr(equals + 1) : std::string(), has_value);
        if (!given) return UsageError{texts::MissingArgument(name)};
        value = *given;
      }
      if (auto error = spec->apply(value, options)) return error;
    } else {
      for (std::size_t k = 1; k < arg.size(); ++k) {
        const OptionSpec* spec = FindShort(arg[k]);
        if (!spec) return UsageError{texts::UnknownOption(arg)};
        if (spec->value_name.empty()) {
          if (auto error = spec->apply("", options)) return error;
          continue;
        }
        const std::string rest = arg.substr(k + 1);
        const std::optional<std::string> value = value_of(rest, !rest.empty());
        if (!value) return UsageError{texts::MissingArgument(std::string("-") + arg[k])};
        if (auto error = spec->apply(*value, options)) return error;
        break;
      }
    }
  }
  return std::nullopt;
}

std::string HelpText() {
  std::string help(texts::kUsageIntro);
  for (const OptionSpec& spec : kOptions) {
    std::string names =
        spec.short_name ? std::string("  -") + spec.short_name + ", --" : std::string("      --");
    names += spec.long_name;
    if (!spec.value_name.empty()) names.append("=").append(spec.value_name);
    help += names;
    help.append(kHelpColumn > Width(names) ? kHelpColumn - Width(names) : 1, ' ');
    for (std::string_view rest = spec.help;;) {
      const std::size_t end = rest.find('\n');
      help.append(rest.substr(0, end)).append("\n");
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
      help.append(kHelpColumn, ' ');
    }
  }
  help += texts::kUsageEnd;
  return help;
}

}  // namespace skarvel
