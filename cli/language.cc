/*
 * Picks the message language from the environment through an injected lookup, in this order: the
 * first non-empty locale variable, a C/POSIX check, a UTF-8 check of the codeset, the LANGUAGE
 * list, and then the locale's own language. Any other result is English.
 */
#include "cli/language.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace skarvel {
namespace {

std::string_view Variable(const std::function<const char*(const char*)>& variable,
                          const char* name) {
  const char* value = variable(name);
  // An unset variable and an empty one both become an empty view, and callers treat the two alike.
  return value ? std::string_view(value) : std::string_view();
}

// "ru_RU.UTF-8@euro" → "ru".
std::string_view LanguagePart(std::string_view locale) {
  // When no separator is found, find_first_of returns npos and min clamps it, so "ru" stays "ru".
  return locale.substr(0, std::min(locale.find_first_of("_.@"), locale.size()));
}

// "ru_RU.UTF-8@euro" → "UTF-8"; empty where the name gives none.
std::string_view CodesetPart(std::string_view locale) {
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view rest = locale.substr(dot + 1);
  return rest.substr(0, std::min(rest.find('@'), rest.size()));
}

bool IsUtf8(std::string_view codeset) {
  std::string lower;
  for (const char c : codeset) {
    // Hyphens are dropped and letters lowered, so "UTF-8", "utf8" and "Utf-8" all compare equal.
    if (c != '-') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower == "utf8";
}

std::optional<Language> Known(std::string_view language) {
  if (language == "ru") return Language::kRussian;
  if (language == "en") return Language::kEnglish;
  return std::nullopt;
}

}  // namespace

Language ChooseLanguage(const std::function<const char*(const char*)>& variable,
                        std::string_view codeset) {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = Variable(variable, name);
    // An empty value is passed over as if unset, so LC_ALL="" falls through to LANG.
    if (!locale.empty()) break;
  }
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.")) {
    return Language::kEnglish;
  }
  const std::string_view named_codeset = CodesetPart(locale);
  // A codeset in the locale name overrides the one in force. So "ru_RU.utf8" is Russian even under
  // an ASCII codeset, while "ru_RU.KOI8-R" is English.
  if (!IsUtf8(named_codeset.empty() ? codeset : named_codeset)) return Language::kEnglish;
  // LANGUAGE is read only after the checks above pass, so it cannot bring Russian into a C or
  // non-UTF-8 locale. Its entries are tried in order and unknown ones are skipped: "de:ru_RU:en"
  // passes over de and stops at ru.
  for (std::string_view list = Variable(variable, "LANGUAGE"); !list.empty();) {
    const std::size_t colon = list.find(':');
    if (const auto language = Known(LanguagePart(list.substr(0, colon)))) return *language;
    // The last entry has no colon, so the list empties and the loop ends.
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  return Known(LanguagePart(locale)).value_or(Language::kEnglish);
}

}  // namespace skarvel
