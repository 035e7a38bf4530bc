/*
 * Builds the engine's failure messages, in Russian only, as std::string values. Each message that
 * names a file wraps its path in double quotes through Quoted, and any reason string is appended
 * as given after a colon.
 */
#include "engine/texts.h"

namespace skarvel::texts {
namespace {

// Copies the path between quotes as it stands, with no escaping, so a name holding a line break
// splits the message across lines.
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

std::string IsFolder(std::string_view path) {
  return Quoted(path) + " — это папка, а не файл";
}

std::string NotRegularFile() {
  return "это не обычный файл";
}

std::string CannotRead(std::string_view path, std::string_view reason) {
  return "Не удалось прочитать файл " + Quoted(path) + ": " + std::string(reason);
}

std::string OutOfMemory(std::string_view path) {
  return "Файл " + Quoted(path) + " не помещается в памяти";
}

std::string CannotWrite(std::string_view path, std::string_view reason) {
  // The three write-side messages end by saying the file was left unchanged.
  return "Не удалось записать сжатый файл рядом с " + Quoted(path) + ": " + std::string(reason) +
         ". Файл не изменён";
}

std::string CannotBackUp(std::string_view backup_path, std::string_view reason) {
  return "Не удалось создать резервную копию " + Quoted(backup_path) + ": " + std::string(reason) +
         ". Файл не изменён";
}

std::string CannotReplace(std::string_view path, std::string_view reason) {
  return "Не удалось заменить файл " + Quoted(path) + " сжатым: " + std::string(reason) +
         ". Файл не изменён";
}

std::string SystemErrorNumber(unsigned long code) {
  return "системная ошибка " + std::to_string(code);
}

}  // namespace skarvel::texts
