/*
 * Builds the Russian sentences the user sees from numbers, paths and failure statuses. Paths are
 * quoted by Quoted, and byte counts go through GroupedNumber and the percent and megabyte helpers.
 * SizesLine, TotalLine and Saved share one "before → after bytes (percent)" tail, so the per-file,
 * total and final lines read alike. FailureMessage maps each Failure of a Status to a fixed
 * sentence and adds the status's reason where that case uses one.
 */
#include "cli/texts.h"

namespace skarvel::texts {
namespace {

// Wraps the text in ASCII double quotes exactly as it stands, without escaping any quotes inside
// it.
std::string Quoted(std::string_view path) {
  std::string text = "\"";
  text += path;
  text += '"';
  return text;
}

}  // namespace

std::string UnknownOption(std::string_view option) {
  return "неизвестный параметр " + Quoted(option);
}

std::string MissingArgument(std::string_view option) {
  return "параметру " + Quoted(option) + " нужно значение";
}

std::string BadJobs(std::string_view value) {
  return "число файлов сразу должно быть целым от 1: " + Quoted(value);
}

// Puts a no-break space before each three-digit group counted from the right. For example, 1234567
// has 7 digits, and (7 − i) % 3 is 0 at i = 1 and i = 4, which gives "1 234 567"; a number of
// three digits or fewer gets no space.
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
std::string PercentSaved(std::uint64_t before, std::uint64_t after) {
  const std::uint64_t saved = before - after;
  // The share saved, in tenths of a percent, rounded to nearest by adding half of `before`. For
  // example, before 1000 and after 810 give (190·1000 + 500) / 1000 = 190, shown as "−19,0 %"; a
  // zero `before` gives 0 instead of dividing.
  const std::uint64_t tenths = before == 0 ? 0 : (saved * 1000 + before / 2) / before;
  return "\u2212" + std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + "\u00A0%";
}

std::string SizesBeforeAndAfter(std::uint64_t before, std::uint64_t after) {
  return GroupedNumber(before) + " \u2192 " + GroupedNumber(after) + " байт (" +
         PercentSaved(before, after) + ")";
}

// "файл", "файла" or "файлов", as the number asks.
std::string_view Files(std::uint64_t count) {
  // Numbers ending in 11 to 14 take the many form first, so 12 and 112 give "файлов", while 21
  // gives "файл" and 23 gives "файла".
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
  // Tenths of a MiB, rounded to nearest by adding half a MiB (1 << 19) before the shift by 20. For
  // example, 1572864 bytes give (15728640 + 524288) >> 20 = 15, shown as "1,5".
  const std::uint64_t tenths = (bytes * 10 + (1 << 19)) >> 20;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

}  // namespace

std::string SizesLine(std::string_view name, std::uint64_t before, std::uint64_t after) {
  // An unchanged size is reported as already compacted, with no arrow or percent.
  if (before == after) return std::string(name) + ": " + GroupedNumber(before) + " байт, уже сжат";
  return std::string(name) + ": " + SizesBeforeAndAfter(before, after);
}

std::string TotalLine(std::uint64_t files, std::uint64_t before, std::uint64_t after) {
  return "Всего: " + GroupedNumber(files) + " " + std::string(Files(files)) + ", " +
         SizesBeforeAndAfter(before, after);
}

std::string Saved(std::uint64_t before, std::uint64_t after) {
  return "Готово: " + SizesBeforeAndAfter(before, after);
}

std::string ProgressCounts(std::uint64_t files_done, std::uint64_t files,
                           std::uint64_t bytes_done) {
  // The plural follows the total `files`, not `files_done`, and these counts are not grouped.
  return std::to_string(files_done) + "/" + std::to_string(files) + " " +
         std::string(Files(files)) + ", " + Megabytes(bytes_done) + " МБ";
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
    case Failure::kOutOfMemory:
      return "Файл " + path + " не помещается в памяти";
    case Failure::kCannotWrite:
      return "Не удалось записать файл " + path + ": " + reason + ". Файл не изменён";
    case Failure::kChangedDuringRun:
      return "Файл " + path +
             " изменился, пока его сжимали, и оставлен таким, каким его сделала другая программа";
    case Failure::kCannotBackUp:
      return "Не удалось создать резервную копию " + path + ": " + reason + ". Файл не изменён";
    case Failure::kCannotReplace:
      return "Не удалось заменить файл " + path + " сжатым: " + reason + ". Файл не изменён";
  }
  // Any Failure value the switch does not name yields an empty string, as kNone does.
  return {};
}

}  // namespace skarvel::texts
