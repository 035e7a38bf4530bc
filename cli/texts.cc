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
    case Failure::kIsFolder:
      return path + " — это папка, а не файл";
    case Failure::kNotRegularFile:
      return "Не удалось прочитать файл " + path + ": это не обычный файл";
    case Failure::kCannotRead:
      return "Не удалось прочитать файл " + path + ": " + reason;
    case Failure::kOutOfMemory:
      return "Файл " + path + " не помещается в памяти";
    case Failure::kCannotWrite:
      return "Не удалось записать сжатый файл рядом с " + path + ": " + reason +
             ". Файл не изменён";
    case Failure::kCannotBackUp:
      return "Не удалось создать резервную копию " + path + ": " + reason + ". Файл не изменён";
    case Failure::kCannotReplace:
      return "Не удалось заменить файл " + path + " сжатым: " + reason + ". Файл не изменён";
  }
  return {};
}

}  // namespace skarvel::texts
