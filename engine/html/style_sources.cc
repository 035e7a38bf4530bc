#include "engine/html/style_sources.h"

#include <cstring>

namespace skarvel::html {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool FoldedAt(std::string_view page, std::size_t at, std::string_view lower) {
  if (page.size() - at < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (Lower(page[at + i]) != lower[i]) return false;
  }
  return true;
}

// Whether the tag name `name` (lower case) begins at `at` and ends there.
bool TagNameAt(std::string_view page, std::size_t at, std::string_view name) {
  if (!FoldedAt(page, at, name)) return false;
  const std::size_t after = at + name.size();
  return after == page.size() || IsSpace(page[after]) || page[after] == '/' || page[after] == '>';
}

// A tag's attributes, from just after its name: name and value pairs, with
// character references in values left as they are but "&amp;".
struct Attributes {
  std::size_t end = 0;  // after the tag's ">"
  std::vector<std::pair<std::string, std::string>> pairs;

  const std::string* Find(std::string_view name) const {
    for (const auto& [key, value] : pairs) {
      if (key == name) return &value;
    }
    return nullptr;
  }
};

Attributes ReadAttributes(std::string_view page, std::size_t at) {
  Attributes attributes;
  const std::size_t size = page.size();
  for (;;) {
    while (at < size && (IsSpace(page[at]) || page[at] == '/')) ++at;
    if (at >= size || page[at] == '>') break;
    std::string name;
    do {
      name += Lower(page[at++]);
    } while (at < size && !IsSpace(page[at]) && page[at] != '/' && page[at] != '>' &&
             page[at] != '=');
    while (at < size && IsSpace(page[at])) ++at;
    std::string value;
    if (at < size && page[at] == '=') {
      ++at;
      while (at < size && IsSpace(page[at])) ++at;
      if (at < size && (page[at] == '"' || page[at] == '\'')) {
        const char quote = page[at++];
        const std::size_t close = std::min(page.find(quote, at), size);
        value = page.substr(at, close - at);
        at = close + 1;
      } else {
        const std::size_t begin = at;
        while (at < size && !IsSpace(page[at]) && page[at] != '>') ++at;
        value = page.substr(begin, at - begin);
      }
    }
    for (std::size_t amp = value.find("&amp;"); amp != std::string::npos;
         amp = value.find("&amp;", amp + 1)) {
      value.erase(amp + 1, 4);
    }
    attributes.pairs.emplace_back(std::move(name), std::move(value));
  }
  attributes.end = std::min(at + 1, size);
  return attributes;
}

// Whether a REL value lists "stylesheet" among its words.
bool ListsStylesheet(std::string_view rel) {
  std::size_t at = 0;
  while (at < rel.size()) {
    while (at < rel.size() && IsSpace(rel[at])) ++at;
    std::size_t end = at;
    while (end < rel.size() && !IsSpace(rel[end])) ++end;
    if (end - at == 10 && FoldedAt(rel, at, "stylesheet")) return true;
    at = end;
  }
  return false;
}

// Where the end tag "</style" of any case begins from `at` on, or the end.
std::size_t StyleEnd(std::string_view page, std::size_t at) {
  for (;;) {
    const std::size_t close = page.find("</", at);
    if (close == std::string_view::npos) return page.size();
    if (TagNameAt(page, close + 2, "style")) return close;
    at = close + 2;
  }
}

}  // namespace

StyleSources FindStyleSources(std::string_view page) {
  StyleSources sources;
  const char* const begin = page.data();
  std::size_t at = 0;
  while (at < page.size()) {
    const void* less = std::memchr(begin + at, '<', page.size() - at);
    if (less == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const char*>(less) - begin) + 1;
    if (at >= page.size()) break;
    const char first = Lower(page[at]);
    if (first == 's' && TagNameAt(page, at, "style")) {
      const std::size_t text = ReadAttributes(page, at + 5).end;
      const std::size_t close = StyleEnd(page, text);
      sources.style_texts.push_back(page.substr(text, close - text));
      at = close;
    } else if (first == 'l' && TagNameAt(page, at, "link")) {
      const Attributes attributes = ReadAttributes(page, at + 4);
      const std::string* rel = attributes.Find("rel");
      const std::string* href = attributes.Find("href");
      if (rel != nullptr && href != nullptr && ListsStylesheet(*rel)) {
        sources.linked.push_back(*href);
      }
      at = attributes.end;
    } else if (first == 'b' && sources.base.empty() && TagNameAt(page, at, "base")) {
      const Attributes attributes = ReadAttributes(page, at + 4);
      if (const std::string* href = attributes.Find("href")) sources.base = *href;
      at = attributes.end;
    }
  }
  return sources;
}

css::WhitespaceStyle ReadOwnStyle(const StyleSources& sources) {
  css::WhitespaceStyle style;
  for (const std::string_view text : sources.style_texts) css::ReadStyleSheet(text, style);
  return style;
}

css::WhitespaceStyle ReadOwnStyle(std::string_view page) {
  return ReadOwnStyle(FindStyleSources(page));
}

}  // namespace skarvel::html
