#include "engine/html/element_style.h"

#include <string>

namespace skarvel::html {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string Lowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return lower;
}

}  // namespace

ElementStyle::ElementStyle(const css::WhitespaceStyle& style)
    : every_inline_(style.inline_level.all),
      every_keeps_(style.keeping.all),
      inline_level_(style.inline_level),
      keeping_(style.keeping) {
  for (const std::string& name : style.inline_level.types) {
    inline_ids_[ElementNamed(name).id] = true;
  }
  inline_ids_[0] = false;  // no id: inline already
  for (const std::string& name : style.keeping.types) {
    const ElementInfo element = ElementNamed(name);
    if (element.id != 0) {
      keeping_ids_[element.id] = true;
    } else {
      keeping_plain_.insert(name);
    }
  }
  inline_by_attributes_ = !inline_level_.classes.empty() || !inline_level_.ids.empty();
  keeps_by_attributes_ = !keeping_.classes.empty() || !keeping_.ids.empty();
}

bool ElementStyle::Matches(const css::Subjects& subjects, std::string_view class_value,
                           std::string_view id_value) {
  // A character reference may stand for any name: it may match.
  if (class_value.find('&') != std::string_view::npos ||
      id_value.find('&') != std::string_view::npos) {
    return true;
  }
  if (!subjects.ids.empty() && !id_value.empty() && subjects.ids.contains(Lowered(id_value))) {
    return true;
  }
  if (subjects.classes.empty()) return false;
  std::size_t at = 0;
  while (at < class_value.size()) {
    while (at < class_value.size() && IsSpace(class_value[at])) ++at;
    std::size_t end = at;
    while (end < class_value.size() && !IsSpace(class_value[end])) ++end;
    if (end > at && subjects.classes.contains(Lowered(class_value.substr(at, end - at)))) {
      return true;
    }
    at = end;
  }
  return false;
}

bool ElementStyle::InlineByAttributes(std::string_view class_value,
                                      std::string_view id_value) const {
  return Matches(inline_level_, class_value, id_value);
}

bool ElementStyle::KeepsByAttributes(std::string_view class_value,
                                     std::string_view id_value) const {
  return Matches(keeping_, class_value, id_value);
}

}  // namespace skarvel::html
