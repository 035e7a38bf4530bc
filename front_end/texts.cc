#include "front_end/texts.h"

namespace skarvel::texts {
namespace {

std::string Quoted(std::string_view path) {
  std::string text = "\"";
  text += Printable(path);
  text += '"';
  return text;
}

}  // namespace

std::string Printable(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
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

std::string SkippedBackup(std::string_view path) {
  return Quoted(path) + " — резервная копия, пропущена (сжать её всё равно: --force)";
}

std::string SkippedLinkOutside(std::string_view path) {
  return Quoted(path) + " — ссылка за пределы обходимых папок, пропущена";
}

std::string SkippedLinkToOther(std::string_view path) {
  return Quoted(path) + " — ссылка не на страницу, пропущена";
}

std::string SkippedDanglingLink(std::string_view path) {
  return Quoted(path) + " — ссылка на файл, которого нет, пропущена";
}

std::string SkippedSpecialFile(std::string_view path) {
  return Quoted(path) + " — не обычный файл, пропущен";
}

std::string OutputIsInput(std::string_view output) {
  return "-o " + Quoted(output) +
         ": это сам сжимаемый файл или его резервная копия; ничего не записано";
}

std::string OutputNotAFile(std::string_view output) {
  return "-o " + Quoted(output) + ": это не обычный файл; ничего не записано";
}

std::string CannotReadInput(std::string_view reason) {
  return "Не удалось прочитать стандартный ввод: " + std::string(reason);
}

std::string CannotWriteOutput(std::string_view reason) {
  return "Не удалось записать в стандартный вывод: " + std::string(reason);
}

std::string NoThreads(std::string_view reason) {
  return "Не удалось запустить поток: " + std::string(reason) + ". Ни один файл не изменён";
}

std::string UnknownOption(std::string_view option) {
  return "неизвестный параметр " + Quoted(option);
}

std::string MissingArgument(std::string_view option) {
  return "параметру " + Quoted(option) + " нужно значение";
}

std::string BadJobs(std::string_view value) {
  return "число файлов сразу должно быть целым от 1: " + Quoted(value);
}

std::string UnknownEncoding(std::string_view name) {
  return "неизвестный вид сжатия для --precompress (бывают gz, br, zst): " + Quoted(name);
}

std::string GroupedNumber(std::uint64_t number) {
  std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += "\u00A0";  // no-break space
    grouped += digits[i];
  }
  return grouped;
}

namespace {

// "−19,0 %": the share saved, with a decimal comma and a true minus.
std::string PercentSaved(std::uint64_t before, std::uint64_t after,
                         std::string_view minus = "\u2212") {
  const std::uint64_t saved = before - after;
  const std::uint64_t tenths = before == 0 ? 0 : (saved * 1000 + before / 2) / before;
  return std::string(minus) + std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) +
         "\u00A0%";
}

std::string SizesBeforeAndAfter(std::uint64_t before, std::uint64_t after) {
  return GroupedNumber(before) + " \u2192 " + GroupedNumber(after) + " байт (" +
         PercentSaved(before, after) + ")";
}

// "файл", "файла" or "файлов", as the number asks.
std::string_view Files(std::uint64_t count) {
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

std::string Megabytes(std::uint64_t bytes) {
  const std::uint64_t tenths = (bytes * 10 + (1 << 19)) >> 20;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

}  // namespace

std::string SizesLine(std::string_view name, std::uint64_t before, std::uint64_t after) {
  if (before == after) return Printable(name) + ": " + GroupedNumber(before) + " байт, уже сжат";
  return Printable(name) + ": " + SizesBeforeAndAfter(before, after);
}

std::string CopyLine(std::string_view name, std::uint64_t size) {
  return Printable(name) + ": " + GroupedNumber(size) + " байт";
}

std::string CopyUpToDate(std::string_view name) {
  return Printable(name) + ": уже есть";
}

std::string TotalLine(std::uint64_t files, std::uint64_t before, std::uint64_t after) {
  return "Всего: " + GroupedNumber(files) + " " + std::string(Files(files)) + ", " +
         SizesBeforeAndAfter(before, after);
}

std::string Saved(std::uint64_t before, std::uint64_t after) {
  // No arrow and no true minus: glyphs that not every Windows's dialog font has.
  return "Готово: с " + GroupedNumber(before) + " до " + GroupedNumber(after) + " байт (" +
         PercentSaved(before, after, "-") + ")";
}

std::string ProgressCounts(std::uint64_t files_done, std::uint64_t files,
                           std::uint64_t bytes_done) {
  return std::to_string(files_done) + "/" + std::to_string(files) + " " +
         std::string(Files(files)) + ", " + Megabytes(bytes_done) + " МБ";
}

std::string RestoredLine(std::string_view path, std::string_view backup, bool dry_run) {
  return Printable(path) + (dry_run ? ": будет восстановлен из " : ": восстановлен из ") +
         Printable(backup);
}

std::string NoBackup(std::string_view path, std::string_view backup) {
  return "Нет резервной копии файла " + Quoted(path) + ": " + Quoted(backup) +
         " не найдена. Файл не изменён";
}

std::string NoPlaceForBackup(std::string_view path) {
  return "Путь " + Quoted(path) +
         " выходит за начало (\"..\"): в папке резервных копий ему нет места. Файл не изменён";
}

std::string DeletedLine(std::string_view backup, bool dry_run) {
  return Printable(backup) + (dry_run ? ": будет удалена" : ": удалена");
}

std::string FileNotFound(std::string_view path) {
  return "Файл " + Quoted(path) + " не найден!";
}

std::string FailureMessage(const Status& status) {
  const std::string path = Quoted(status.path());
  const std::string reason = status.reason();
  switch (status.failure()) {
    case Failure::kNone:
      return {};
    case Failure::kNotFound:
      return FileNotFound(status.path());
    case Failure::kDanglingLink:
      return path + " — ссылка на файл, которого нет";
    case Failure::kIsFolder:
      return path + " — это папка, а не файл";
    case Failure::kNotRegularFile:
      return "Не удалось прочитать файл " + path + ": это не обычный файл";
    case Failure::kReadOnly:
      return "Файл " + path + " только для чтения. Файл не изменён";
    case Failure::kBusy:
      return "Файл " + path +
             " занят: его сжимает другой запуск программы или держит открытым другая "
             "программа. Файл не изменён";
    case Failure::kCannotRead:
      return "Не удалось прочитать файл " + path + ": " + reason;
    case Failure::kCannotListFolder:
      return "Не удалось прочитать папку " + path + ": " + reason;
    case Failure::kOutOfMemory:
      return "Файл " + path + " не помещается в памяти";
    case Failure::kCannotWrite:
      return "Не удалось записать файл " + path + ": " + reason + ". Файл не изменён";
    case Failure::kCannotCreate:
      return "Не удалось создать файл " + path + ": " + reason;
    case Failure::kChangedDuringRun:
      return "Файл " + path +
             " изменился, пока его сжимали, и оставлен таким, каким его сделала другая программа";
    case Failure::kCannotBackUp:
      return "Не удалось создать резервную копию " + path + ": " + reason + ". Файл не изменён";
    case Failure::kLeftAside:
      return "Не удалось заменить файл " + path +
             ", и под его именем сейчас ничего нет: текст "
             "файла сохранён как " +
             Quoted(reason);
    case Failure::kBackupLost:
      return "Файл " + path +
             " сжат, но сохранить его исходный текст в резервной копии не "
             "удалось: " +
             reason;
    case Failure::kNotAPage:
      return "Файл " + path +
             " не похож на HTML-страницу: ни расширение, ни начало файла не говорят, что это "
             "страница. Файл не изменён";
    case Failure::kBinaryContent:
      return "Файл " + path +
             " содержит двоичные данные, как рисунок или архив, а не HTML-страница. Файл не "
             "изменён";
    case Failure::kOutputIsInput:
      return OutputIsInput(path);
    case Failure::kWideEncoding:
      return "Файл " + path + " в кодировке " + reason +
             ", которую программа не сжимает: её символы занимают несколько байтов. Файл не "
             "изменён";
    case Failure::kCannotReplace:
      return "Не удалось заменить файл " + path + " сжатым: " + reason + ". Файл не изменён";
  }
  return {};
}

}  // namespace skarvel::texts
