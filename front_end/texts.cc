/*
 * Renders every user-facing text of the front end in the language a Texts object was built with.
 * Fixed texts come back as views into paired literals through operator(), which picks one side of
 * a Localized. Texts built around a name or number are assembled as std::string with Pick, or with
 * a russian() branch where the two languages order the parts differently. File names pass through
 * Quoted or Printable, so control characters turn into escapes and each message stays on one line.
 * FailureMessage turns a Status into a sentence, reusing FileNotFound, OutputIsInput and NoBackup,
 * while GroupedNumber, PercentSaved and Files format sizes, shares and plural nouns for reports.
 */
#include "front_end/texts.h"

namespace skarvel {
namespace texts {

// Walks the name byte by byte, and bytes from 0x80 up pass unchanged, so UTF-8 names keep their
// letters. The reserve is only a lower bound, since each escaped byte grows to two or four
// characters.
std::string Printable(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Line break, carriage return and tab get their short C escapes. Any other byte below 0x20,
    // and DEL, becomes \x with two upper-case hex digits: for 0x1B, 0x1B >> 4 = 1 and 0x1B & 15 =
    // 11, giving \x1B.
    if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\t') {
      text += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace texts

namespace {

using texts::Printable;

// Quotes the escaped name, so the quotes mark where the name begins and ends even when it holds
// spaces.
std::string Quoted(std::string_view path) {
  std::string text = "\"";
  text += Printable(path);
  text += '"';
  return text;
}

}  // namespace

std::string_view Texts::UsageLine() const {
  // The view points into a string literal, which has static storage, so it stays valid after the
  // call; the same holds for every string_view text below.
  return (*this)(
      {"Usage: skarvel [OPTION]... [FILE]...", "Использование: skarvel [ПАРАМЕТР]... [ФАЙЛ]..."});
}

std::string_view Texts::Description() const {
  return (*this)(
      {"Compacts HTML pages in place without changing what a reader sees. The untouched copy "
       "of each file stays beside it as \"BackUp - <file name>\".",
       "Сжимает HTML-страницы на месте, не меняя того, что видит читатель. Нетронутая копия "
       "каждого файла остаётся рядом с ним под именем \"BackUp - <имя файла>\"."});
}

std::string_view Texts::FilterNote() const {
  return (*this)(
      {"With no files while input is not a terminal, and with the file \"-\", reads standard "
       "input and writes the compacted page to standard output.",
       "Без файлов, когда ввод не терминал, и с файлом \"-\" читает стандартный ввод и пишет "
       "сжатую страницу в стандартный вывод."});
}

std::string_view Texts::PagesNote() const {
  return (*this)(
      {"Only pages are compacted: files with a page's extension or with HTML at their start; "
       "not files with binary data, nor pages in UTF-16 or UTF-32.",
       "Сжимаются только страницы: файлы с расширением страницы или с HTML в начале; с "
       "двоичными данными, в UTF-16 и UTF-32 — нет."});
}

std::string_view Texts::OptionsEnd() const {
  return (*this)({"what follows are file names, even if they begin with \"-\"",
                  "всё, что дальше, — имена файлов, даже начинающиеся с \"-\""});
}

std::string_view Texts::ExitStatus() const {
  return (*this)(
      {"Exit status: 0 if every file was compacted; 1 if at least one could not be; 2 if the "
       "command line is wrong.",
       "Код возврата: 0, если все файлы сжаты; 1, если хотя бы один сжать не удалось; 2, если "
       "командная строка неверна."});
}

std::string_view Texts::NoFiles() const {
  return (*this)({"no files given", "не указан ни один файл"});
}

std::string_view Texts::SeeHelp(bool in_a_box) const {
  // Started from a window, the program is the Windows one, and /? is how
  // Windows programs are asked for their help.
  if (in_a_box) return (*this)({"Try 'skarvel /?' for more information.", "Подробнее: skarvel /?"});
  return (*this)({"Try 'skarvel --help' for more information.", "Подробнее: skarvel --help"});
}

std::string_view Texts::Licence() const {
  // Unlike the help paragraphs, this text holds a line break of its own, putting the holder and
  // the licence on two lines.
  return (*this)({"Copyright (c) 2026 the Skarvel developers.\n"
                  "MIT License: free to use, copy, change and give away; no warranty.",
                  "Copyright (c) 2026 разработчики Skarvel.\n"
                  "Лицензия MIT: можно свободно использовать, копировать, изменять и "
                  "передавать; без гарантий."});
}

std::string_view Texts::StandardInput() const {
  return (*this)({"(standard input)", "(стандартный ввод)"});
}

std::string_view Texts::InputAlone() const {
  return (*this)({"\"-\" (standard input) is compacted alone, without other files",
                  "\"-\" (стандартный ввод) сжимается только один, без других файлов"});
}

std::string_view Texts::OutputNeedsOneInput() const {
  return (*this)({"-o compacts one file only", "с -o сжимается только один файл"});
}

std::string_view Texts::StdoutOrOutput() const {
  return (*this)({"-c and -o make no sense together", "-c и -o вместе не имеют смысла"});
}

std::string_view Texts::JsonOrStdout() const {
  return (*this)(
      {"--json writes its report to standard output: pages cannot go there too (-c, -o -, "
       "input without -o)",
       "--json пишет отчёт в стандартный вывод: страницы туда же (-c, -o -, ввод без -o) "
       "нельзя"});
}

std::string_view Texts::NoPrecompression() const {
  return (*this)({"this build cannot compress copies: --precompress is not available",
                  "эта сборка не умеет сжимать копии: --precompress недоступен"});
}

std::string_view Texts::EmptyExtensions() const {
  return (*this)({"the --ext list is empty", "список расширений --ext пуст"});
}

std::string_view Texts::RestoreOrDelete() const {
  return (*this)({"--restore and --delete-backups cannot go together",
                  "--restore и --delete-backups вместе нельзя"});
}

std::string_view Texts::BackupsNeedFiles() const {
  return (*this)({"--restore and --delete-backups work on files in place: not with -c, -o or input",
                  "--restore и --delete-backups работают с файлами на месте: без -c, -o и ввода"});
}

std::string Texts::SkippedBackup(std::string_view path) const {
  // The skip notices start with the quoted path and add the language's tail, so the path comes
  // first in both languages.
  return Quoted(path) + Pick(" is a backup, skipped (to compact it anyway: --force)",
                             " — резервная копия, пропущена (сжать её всё равно: --force)");
}

std::string Texts::SkippedLinkOutside(std::string_view path) const {
  return Quoted(path) + Pick(" is a link out of the folders walked, skipped",
                             " — ссылка за пределы обходимых папок, пропущена");
}

std::string Texts::UnreadStylesheetLine(std::string_view page, std::string_view address) const {
  // Quotes both the page and the address, each through Printable, so neither can split the line.
  return Quoted(page) + Pick(": stylesheet ", ": таблица стилей ") + Quoted(address) +
         Pick(
             " not read (another host, outside the site root, or no access); spaces "
             "beside blocks kept",
             " не прочитана (другой сервер, вне корня сайта или нет доступа); пробелы "
             "у блоков оставлены");
}

std::string Texts::SkippedLinkToOther(std::string_view path) const {
  return Quoted(path) +
         Pick(" is a link to something not a page, skipped", " — ссылка не на страницу, пропущена");
}

std::string Texts::SkippedDanglingLink(std::string_view path) const {
  return Quoted(path) + Pick(" is a link to a file that does not exist, skipped",
                             " — ссылка на файл, которого нет, пропущена");
}

std::string Texts::SkippedSpecialFile(std::string_view path) const {
  return Quoted(path) + Pick(" is not a regular file, skipped", " — не обычный файл, пропущен");
}

std::string Texts::OutputIsInput(std::string_view output) const {
  // Prefixed with the option itself, so the user sees which argument is refused.
  return "-o " + Quoted(output) +
         Pick(": this is the file being compacted or its backup; nothing written",
              ": это сам сжимаемый файл или его резервная копия; ничего не записано");
}

std::string Texts::OutputNotAFile(std::string_view output) const {
  return "-o " + Quoted(output) +
         Pick(": this is not a regular file; nothing written",
              ": это не обычный файл; ничего не записано");
}

std::string Texts::CannotReadInput(std::string_view reason) const {
  return Pick("Cannot read standard input: ", "Не удалось прочитать стандартный ввод: ") +
         std::string(reason);
}

std::string Texts::CannotWriteOutput(std::string_view reason) const {
  return Pick("Cannot write to standard output: ", "Не удалось записать в стандартный вывод: ") +
         std::string(reason);
}

std::string Texts::NoThreads(std::string_view reason) const {
  // The reason sits between two picked parts, so the sentence closes with the note that no file
  // was changed.
  return Pick("Cannot start a thread: ", "Не удалось запустить поток: ") + std::string(reason) +
         Pick(". No file was changed", ". Ни один файл не изменён");
}

std::string Texts::UnknownOption(std::string_view option) const {
  return Pick("unknown option ", "неизвестный параметр ") + Quoted(option);
}

std::string Texts::MissingArgument(std::string_view option) const {
  // Branches on russian() instead of using Pick, since the two sentences differ both before and
  // after the quoted option.
  return russian() ? "параметру " + Quoted(option) + " нужно значение"
                   : "option " + Quoted(option) + " needs a value";
}

std::string Texts::BadJobs(std::string_view value) const {
  return Pick("the number of files at once must be a whole number from 1: ",
              "число файлов сразу должно быть целым от 1: ") +
         Quoted(value);
}

std::string Texts::UnknownEncoding(std::string_view name) const {
  return Pick("unknown compression for --precompress (there are gz, br, zst): ",
              "неизвестный вид сжатия для --precompress (бывают gz, br, zst): ") +
         Quoted(name);
}

std::string Texts::GroupedNumber(std::uint64_t number) const {
  // The Russian separator is a no-break space, which keeps a wrapped line from splitting a number;
  // English uses a comma.
  const std::string_view separator = russian() ? "\u00A0" : ",";  // a no-break space
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before digit i when the digits still to come, i included, number a multiple
    // of three. For 12345678 (8 digits) that happens at i = 2 (6 left) and i = 5 (3 left), giving
    // 12,345,678; numbers under 1000 get none.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
    grouped += digits[i];
  }
  return grouped;
}

// "−19,0 %" or "-19.0%": the share saved, with the language's decimal mark
// and `minus` before it.
std::string Texts::PercentSaved(std::uint64_t before, std::uint64_t after,
                                std::string_view minus) const {
  const std::uint64_t saved = before - after;
  // Works in tenths of a percent, rounded half up by adding before / 2 before dividing; a zero
  // before gives 0 instead of a division by zero. For 1000 -> 904, saved is 96 and (96000 + 500) /
  // 1000 = 96, shown as 9.6. For 12345678 -> 10001, (12335677000 + 6172839) / 12345678 = 999,
  // shown as 99.9.
  const std::uint64_t tenths = before == 0 ? 0 : (saved * 1000 + before / 2) / before;
  // The sign's glyph comes from the caller and the decimal mark from the language; Russian puts a
  // no-break space before the % sign, English none.
  return std::string(minus) + std::to_string(tenths / 10) + (russian() ? "," : ".") +
         std::to_string(tenths % 10) + (russian() ? "\u00A0%" : "%");
}

std::string Texts::SizesBeforeAndAfter(std::uint64_t before, std::uint64_t after) const {
  // The arrow and the minus are ASCII in English and true Unicode signs in Russian, which keeps
  // English texts ASCII.
  return GroupedNumber(before) + Pick(" -> ", " \u2192 ") + GroupedNumber(after) +
         Pick(" bytes (", " байт (") + PercentSaved(before, after, Pick("-", "\u2212")) + ")";
}

// "файл", "файла" or "файлов", as the number asks; "file" or "files".
std::string_view Texts::Files(std::uint64_t count) const {
  // English takes the singular for exactly 1, so 0 gives files. Russian looks at the last two
  // digits first: 11 to 14 always take файлов, whatever the last digit. Otherwise a last digit of
  // 1 takes файл, 2 to 4 take файла, and the rest take файлов. So 21 gives файл, 112 gives файлов
  // and 3 gives файла.
  if (!russian()) return count == 1 ? "file" : "files";
  if (count % 100 >= 11 && count % 100 <= 14) return "файлов";
  switch (count % 10) {
    case 1:
      return "файл";
    case 2:
    case 3:
    case 4:
      return "файла";
    default:
      return "файлов";
  }
}

std::string Texts::SizesLine(std::string_view name, std::uint64_t before,
                             std::uint64_t after) const {
  // Equal sizes read as already compact instead of a zero saving, and the size is printed once.
  if (before == after) {
    return Printable(name) + ": " + GroupedNumber(before) +
           Pick(" bytes, already compact", " байт, уже сжат");
  }
  return Printable(name) + ": " + SizesBeforeAndAfter(before, after);
}

std::string Texts::CopyLine(std::string_view name, std::uint64_t size) const {
  return Printable(name) + ": " + GroupedNumber(size) + Pick(" bytes", " байт");
}

std::string Texts::CopyUpToDate(std::string_view name) const {
  return Printable(name) + Pick(": up to date", ": уже есть");
}

std::string Texts::TotalLine(std::uint64_t files, std::uint64_t before, std::uint64_t after) const {
  // The noun agrees with the file count through Files: 21 файл but 12 файлов.
  return Pick("Total: ", "Всего: ") + GroupedNumber(files) + " " + std::string(Files(files)) +
         ", " + SizesBeforeAndAfter(before, after);
}

std::string Texts::Saved(std::uint64_t before, std::uint64_t after) const {
  // No arrow and no true minus: glyphs that not every Windows's dialog font has.
  const std::string percent = PercentSaved(before, after, "-");
  // The Russian and English forms differ around the numbers, so the sentence is built per language
  // instead of with Pick.
  return russian() ? "Готово: с " + GroupedNumber(before) + " до " + GroupedNumber(after) +
                         " байт (" + percent + ")"
                   : "Done: from " + GroupedNumber(before) + " to " + GroupedNumber(after) +
                         " bytes (" + percent + ")";
}

std::string Texts::ProgressCounts(std::uint64_t files_done, std::uint64_t files,
                                  std::uint64_t bytes_done) const {
  // Tenths of a mebibyte: bytes times 10, shifted right by 20 to divide by 2^20, rounded half up
  // by adding 2^19 first. For 3 << 20 bytes, (31457280 + 524288) >> 20 = 30, shown as 3.0.
  const std::uint64_t tenths = (bytes_done * 10 + (1 << 19)) >> 20;
  const std::string megabytes =
      std::to_string(tenths / 10) + (russian() ? "," : ".") + std::to_string(tenths % 10);
  // The noun follows the total count, not the files done, so 3/40 reads as files, or файлов in
  // Russian.
  return std::to_string(files_done) + "/" + std::to_string(files) + " " +
         std::string(Files(files)) + ", " + megabytes + Pick(" MB", " МБ");
}

std::string Texts::RestoredLine(std::string_view path, std::string_view backup,
                                bool dry_run) const {
  // dry_run switches the verb to the future form, so the same line reports a planned restore.
  if (russian()) {
    return Printable(path) + (dry_run ? ": будет восстановлен из " : ": восстановлен из ") +
           Printable(backup);
  }
  return Printable(path) + (dry_run ? ": would be restored from " : ": restored from ") +
         Printable(backup);
}

std::string Texts::NoBackup(std::string_view path, std::string_view backup) const {
  // Quotes both the file and the missing backup path; the English and Russian sentences differ in
  // shape, hence the branch.
  return russian() ? "Нет резервной копии файла " + Quoted(path) + ": " + Quoted(backup) +
                         " не найдена. Файл не изменён"
                   : "No backup of " + Quoted(path) + ": " + Quoted(backup) +
                         " not found. The file is unchanged";
}

std::string Texts::DeletedLine(std::string_view backup, bool dry_run) const {
  if (russian()) return Printable(backup) + (dry_run ? ": будет удалена" : ": удалена");
  return Printable(backup) + (dry_run ? ": would be deleted" : ": deleted");
}

std::string Texts::FileNotFound(std::string_view path) const {
  // The Russian text ends with an exclamation mark and the English one with none.
  return russian() ? "Файл " + Quoted(path) + " не найден!" : "File " + Quoted(path) + " not found";
}

std::string Texts::FailureMessage(const Status& status) const {
  // Quoted once up front, since nearly every case names the file.
  const std::string path = Quoted(status.path());
  // The reason's role depends on the case. For most cases it is free text after a colon. For
  // kLeftAside, kBackupIsPage and kEditedSinceCompacted it is a quoted path. For kNoBackup it is
  // the backup path, and for kWideEncoding the encoding's name.
  const std::string reason = status.reason();
  // Begins with its own full stop, so each case that appends it closes its sentence first.
  const std::string unchanged = Pick(". The file is unchanged", ". Файл не изменён");
  switch (status.failure()) {
    case Failure::kNone:
      // No failure gives an empty message.
      return {};
    case Failure::kNotFound:
      // Reuses FileNotFound, so this case carries the exclamation mark in Russian.
      return FileNotFound(status.path());
    case Failure::kDanglingLink:
      return path +
             Pick(" is a link to a file that does not exist", " — ссылка на файл, которого нет");
    case Failure::kIsFolder:
      return path + Pick(" is a folder, not a file", " — это папка, а не файл");
    case Failure::kNotRegularFile:
      return Pick("Cannot read file ", "Не удалось прочитать файл ") + path +
             Pick(": not a regular file", ": это не обычный файл");
    case Failure::kReadOnly:
      return Pick("File ", "Файл ") + path + Pick(" is read-only", " только для чтения") +
             unchanged;
    case Failure::kBusy:
      return Pick("File ", "Файл ") + path +
             Pick(
                 " is busy: another run of the program is compacting it or another program "
                 "holds it open",
                 " занят: его сжимает другой запуск программы или держит открытым другая "
                 "программа") +
             unchanged;
    case Failure::kCannotRead:
      return Pick("Cannot read file ", "Не удалось прочитать файл ") + path + ": " + reason;
    case Failure::kCannotListFolder:
      return Pick("Cannot read folder ", "Не удалось прочитать папку ") + path + ": " + reason;
    case Failure::kOutOfMemory:
      return Pick("Not enough memory to compact file ", "Не хватило памяти, чтобы сжать файл ") +
             path + unchanged;
    case Failure::kCannotWrite:
      return Pick("Cannot write file ", "Не удалось записать файл ") + path + ": " + reason +
             unchanged;
    case Failure::kCannotCreate:
      return Pick("Cannot create file ", "Не удалось создать файл ") + path + ": " + reason;
    case Failure::kChangedDuringRun:
      return Pick("File ", "Файл ") + path +
             Pick(
                 " changed while it was being compacted, and is left as the other program "
                 "made it",
                 " изменился, пока его сжимали, и оставлен таким, каким его сделала другая "
                 "программа");
    case Failure::kCannotBackUp:
      return Pick("Cannot create backup ", "Не удалось создать резервную копию ") + path + ": " +
             reason + unchanged;
    case Failure::kLeftAside:
      // The file's name is now free, and the message quotes where the text was left, which arrives
      // in the reason.
      return Pick("Cannot replace file ", "Не удалось заменить файл ") + path +
             Pick(", and nothing is under its name now: the file's text is kept as ",
                  ", и под его именем сейчас ничего нет: текст файла сохранён как ") +
             Quoted(reason);
    case Failure::kBackupLost:
      return Pick("File ", "Файл ") + path +
             Pick(" is compacted, but its original text could not be kept in a backup: ",
                  " сжат, но сохранить его исходный текст в резервной копии не удалось: ") +
             reason;
    case Failure::kNotAPage:
      return Pick("File ", "Файл ") + path +
             Pick(
                 " does not look like an HTML page: neither its extension nor its start says "
                 "it is one",
                 " не похож на HTML-страницу: ни расширение, ни начало файла не говорят, что "
                 "это страница") +
             unchanged;
    case Failure::kBinaryContent:
      return Pick("File ", "Файл ") + path +
             Pick(" holds binary data, like a picture or an archive, not an HTML page",
                  " содержит двоичные данные, как рисунок или архив, а не HTML-страница") +
             unchanged;
    case Failure::kOutputIsInput:
      // Delegates so the text starts with -o, naming the status path as the refused output.
      return OutputIsInput(status.path());
    case Failure::kBackupIsPage:
      return Pick("The backup of ", "Резервная копия файла ") + path +
             Pick(" would be the file itself in the backup folder ",
                  " оказалась бы самим файлом в папке резервных копий ") +
             Quoted(reason) + unchanged;
    case Failure::kNoBackup:
      // The reason is the backup path that was looked for.
      return NoBackup(status.path(), reason);
    case Failure::kEditedSinceCompacted:
      return Pick("File ", "Файл ") + path +
             Pick(" was changed after it was compacted: restoring its backup ",
                  " изменён после сжатия: восстановление из резервной копии ") +
             Quoted(reason) +
             Pick(" would lose the changes (restore it anyway: --force)",
                  " потеряло бы эти изменения (восстановить всё равно: --force)") +
             unchanged;
    case Failure::kWideEncoding:
      // The encoding's name from the reason sits inside the sentence, so each language has its own
      // branch.
      return russian() ? "Файл " + path + " в кодировке " + reason +
                             ", которую программа не сжимает: её символы занимают несколько "
                             "байтов" +
                             unchanged
                       : "File " + path + " is in " + reason +
                             ", which the program does not compact: its characters take "
                             "several bytes" +
                             unchanged;
    case Failure::kCannotReplace:
      return russian() ? "Не удалось заменить файл " + path + " сжатым: " + reason + unchanged
                       : "Cannot replace file " + path + " with its compacted text: " + reason +
                             unchanged;
  }
  // Reached only for a value outside the enumerators handled above; it returns an empty message,
  // as kNone does.
  return {};
}

}  // namespace skarvel
