/*
 * Answers the scanner's questions about what a page's whitespace CSS does to an element. The
 * constructor turns the style's element names into 256-entry tables indexed by the scan's element
 * id, plus a set for keeping names with no id. Attribute questions go through Matches, which reads
 * the style's class and ID subjects through pointers kept from the constructor.
 */
#include "engine/html/element_style.h"

#include <array>
#include <string>

namespace skarvel::html {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Whether `names` holds `name` in lower case: most names are short, and are
// lowered on the stack.
bool ContainsLowered(const std::set<std::string, std::less<>>& names, std::string_view name) {
  // A name of up to 64 bytes, exactly 64 included, is lowered into the array. A longer one, say 70
  // bytes, is lowered into the string instead.
  std::array<char, 64> buffer;
  std::string long_name;
  char* lower = buffer.data();
  if (name.size() > buffer.size()) {
    long_name.resize(name.size());
    lower = long_name.data();
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  }
  return names.contains(std::string_view(lower, name.size()));
}

}  // namespace

ElementStyle::ElementStyle(const css::WhitespaceStyle& style)
    : every_inline_(style.inline_level.all),
      every_keeps_(style.keeping.all),
      inline_level_(&style.inline_level),
      keeping_(&style.keeping) {
  for (const std::string& name : style.inline_level.types) {
    inline_ids_[ElementNamed(name).id] = true;
  }
  // Every listed name without an id writes index 0 in the loop above. Clearing it afterwards keeps
  // InlineByName from answering true for every element the scan gives no id.
  inline_ids_[0] = false;  // no id: inline already
  for (const std::string& name : style.keeping.types) {
    const ElementInfo element = ElementNamed(name);
    if (element.id != 0) {
      keeping_ids_[element.id] = true;
    } else {
      // Names without an id are kept as the style spells them, for KeepsPlainName to look up.
      keeping_plain_.insert(name);
    }
  }
}

bool ElementStyle::Matches(const css::Subjects& subjects, std::string_view class_value,
                           std::string_view id_value) {
  // A character reference in a value may stand for any name: it may match
  // whatever is named.
  if (!subjects.ids.empty() && !id_value.empty() &&
      (id_value.find('&') != std::string_view::npos || ContainsLowered(subjects.ids, id_value))) {
    return true;
  }
  // With no class subjects, a page's CLASS value can decide nothing, so the ID answer above is
  // final.
  if (subjects.classes.empty()) return false;
  if (class_value.find('&') != std::string_view::npos) return true;
  std::size_t at = 0;
  // Splits the value on HTML whitespace and tries each word. For " a  B", "a" and then "B" are
  // tried, and "B" is looked up as "b".
  while (at < class_value.size()) {
    while (at < class_value.size() && IsSpace(class_value[at])) ++at;
    std::size_t end = at;
    while (end < class_value.size() && !IsSpace(class_value[end])) ++end;
    if (end > at && ContainsLowered(subjects.classes, class_value.substr(at, end - at))) {
      return true;
    }
    at = end;
  }
  return false;
}

bool ElementStyle::InlineByAttributes(std::string_view class_value,
                                      std::string_view id_value) const {
  return Matches(*inline_level_, class_value, id_value);
}

bool ElementStyle::KeepsByAttributes(std::string_view class_value,
                                     std::string_view id_value) const {
  return Matches(*keeping_, class_value, id_value);
}

}  // namespace skarvel::html
