#include "engine/html/style_sources.h"

#include <algorithm>
#include <bit>
#include <cstdint>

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

// Reads the STYLE, LINK or BASE tag whose name begins at `at`, if one
// does. Returns where the next such tag may begin. A tag is read only to its
// first ">": this look takes such tags in text and attribute values too, and
// there a quote that compacting takes away elsewhere must not decide how far
// the tag reaches, or a second run would find other CSS.
std::size_t ReadSourceTag(std::string_view page, std::size_t at, StyleSources& sources) {
  const char first = Lower(page[at]);
  const bool style = first == 's' && TagNameAt(page, at, "style");
  const bool link = first == 'l' && TagNameAt(page, at, "link");
  const bool base = first == 'b' && sources.base.empty() && TagNameAt(page, at, "base");
  if (!style && !link && !base) return at;
  const std::string_view tag = page.substr(0, std::min(page.find('>', at), page.size() - 1) + 1);
  if (style) {
    const std::size_t text = std::min(tag.size(), page.size());
    const std::size_t close = StyleEnd(page, text);
    sources.style_texts.push_back(page.substr(text, close - text));
    return close;
  }
  const Attributes attributes = ReadAttributes(tag, at + 4);
  if (link) {
    const std::string* rel = attributes.Find("rel");
    const std::string* href = attributes.Find("href");
    if (rel != nullptr && href != nullptr && ListsStylesheet(*rel)) {
      sources.linked.push_back(*href);
    }
  } else if (const std::string* href = attributes.Find("href")) {
    sources.base = *href;
  }
  return attributes.end;
}

// Whether an attribute's name may begin at `at`: the tokenizer begins one
// after whitespace, a "/" or the quote that ends a value. Most places of a
// word in text, scripts and values (".style", "<style", "className") are
// not one.
bool NameMayBeginAt(std::string_view page, std::size_t at) {
  if (at == 0) return false;
  const char before = page[at - 1];
  return IsSpace(before) || before == '/' || before == '"' || before == '\'';
}

// Whether an attribute's name that began before may end at `at`.
bool NameMayEndAt(std::string_view page, std::size_t at) {
  if (at >= page.size()) return true;
  const char after = page[at];
  return IsSpace(after) || after == '/' || after == '>' || after == '=';
}

// Keeps where the attribute name `word` begins, if it may begin at `at`.
void AddWord(std::string_view page, std::size_t at, std::string_view word, WordPlaces& words) {
  if (words.everywhere || !FoldedAt(page, at, word) || !NameMayBeginAt(page, at) ||
      !NameMayEndAt(page, at + word.size())) {
    return;
  }
  if (words.places.size() == WordPlaces::kMost) {
    words.everywhere = true;
    words.places.clear();
    return;
  }
  words.places.push_back(at);
}

// Keeps where "id" begins, if "=" follows it, whitespace between or not.
void AddIdAttribute(std::string_view page, std::size_t at, WordPlaces& words) {
  std::size_t after = at + 2;
  while (after < page.size() && IsSpace(page[after])) ++after;
  if (after < page.size() && page[after] == '=') AddWord(page, at, "id", words);
}

// The kinds of candidate at `at`: 1 a "<", 2 "dd", 4 "yl", 8 "cla", 16 "id".
std::uint32_t KindsAt(std::string_view page, std::size_t at) {
  return (page[at] == '<' ? 1 : 0) | (FoldedAt(page, at, "dd") ? 2 : 0) |
         (FoldedAt(page, at, "yl") ? 4 : 0) | (FoldedAt(page, at, "cla") ? 8 : 0) |
         (FoldedAt(page, at, "id") ? 16 : 0);
}

}  // namespace

PageIndex IndexPage(std::string_view page) {
  return IndexPage(page, FastestCandidateKernel());
}

PageIndex IndexPage(std::string_view page, CandidateKernel kernel) {
  PageIndex index;
  std::size_t tags_from = 0;  // no STYLE, LINK or BASE tag begins before it
  // Each candidate is looked at as the "<" of a tag named "sty", "lin" or
  // "bas", as the "dd" of HIDDEN and the "yl" of STYLE two bytes into them,
  // the start of CLASS, and an "id" before "=" or whitespace: all rare in
  // text. Candidates come in order, as a tag read moves tags_from on.
  const auto at_byte = [&](std::size_t at) {
    const std::uint32_t kinds = KindsAt(page, at);
    if ((kinds & 1) && at >= tags_from &&
        (FoldedAt(page, at + 1, "sty") || FoldedAt(page, at + 1, "lin") ||
         FoldedAt(page, at + 1, "bas"))) {
      tags_from = ReadSourceTag(page, at + 1, index.sources);
    }
    if ((kinds & 2) && at >= 2) AddWord(page, at - 2, "hidden", index.hidden);
    if ((kinds & 4) && at >= 2) AddWord(page, at - 2, "style", index.style);
    if (kinds & 8) AddWord(page, at, "class", index.class_name);
    if (kinds & 16) AddIdAttribute(page, at, index.id);
  };
  // Whole blocks whose last byte's two followers are in the page; a window
  // of them marked at a time, then the rest byte by byte.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(page.data());
  const std::size_t blocks = page.size() >= 2 ? (page.size() - 2) / kCandidateBlock : 0;
  constexpr std::size_t kWindow = 64;
  std::uint64_t marks[kWindow];
  for (std::size_t first = 0; first < blocks; first += kWindow) {
    const std::size_t count = std::min(kWindow, blocks - first);
    kernel(bytes + first * kCandidateBlock, count, marks);
    for (std::size_t b = 0; b < count; ++b) {
      for (std::uint64_t left = marks[b]; left != 0; left &= left - 1) {
        at_byte((first + b) * kCandidateBlock + static_cast<std::size_t>(std::countr_zero(left)));
      }
    }
  }
  for (std::size_t at = blocks * kCandidateBlock; at < page.size(); ++at) {
    if (KindsAt(page, at) != 0) at_byte(at);
  }
  return index;
}

StyleSources FindStyleSources(std::string_view page) {
  return IndexPage(page).sources;
}

css::WhitespaceStyle ReadOwnStyle(const StyleSources& sources) {
  css::WhitespaceStyle style;
  for (const std::string_view text : sources.style_texts) css::ReadStyleSheet(text, style);
  return style;
}

}  // namespace skarvel::html
