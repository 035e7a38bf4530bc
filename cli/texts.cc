#include "cli/texts.h"

namespace skarvel::texts {
namespace {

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
  return {};
}

}  // namespace skarvel::texts
