#include "engine/elements.h"

#include <algorithm>
#include <array>

namespace skarvel {
namespace {

// A name of up to 16 bytes folded to lower case and packed into two words,
// so that a lookup is a binary search over integers.
struct Key {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  constexpr bool operator<(const Key& other) const {
    return high != other.high ? high < other.high : low < other.low;
  }
  constexpr bool operator==(const Key& other) const = default;
};

constexpr std::size_t kLongestName = 16;

constexpr Key MakeKey(std::string_view name) {
  Key key;
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<std::uint8_t>(name[i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c + ('a' - 'A'));
    if (i < 8) {
      key.high |= std::uint64_t{c} << (56 - 8 * i);
    } else {
      key.low |= std::uint64_t{c} << (56 - 8 * (i - 8));
    }
  }
  return key;
}

struct Element {
  std::string_view name;
  std::uint8_t flags;
  std::uint8_t formatting = 0;
  TableRole table = TableRole::kNone;
};

constexpr std::uint8_t kBreak = kBreaksText;
constexpr std::uint8_t kInHead = kBelongsInHead;

constexpr Element kElements[] = {
    {"a", 0, 1},
    {"b", 0, 2},
    {"big", 0, 3},
    {"code", 0, 4},
    {"em", 0, 5},
    {"font", 0, 6},
    {"i", 0, 7},
    {"nobr", 0, 8},
    {"s", 0, 9},
    {"small", 0, 10},
    {"strike", 0, 11},
    {"strong", 0, 12},
    {"tt", 0, 13},
    {"u", 0, 14},
    {"address", kBreak},
    {"applet", kKeepsWhitespace},
    {"article", kBreak},
    {"aside", kBreak},
    {"base", kInHead},
    {"basefont", kInHead},
    {"bgsound", kInHead},
    {"blockquote", kBreak},
    {"body", kBreak},
    {"br", kBreak},
    {"caption", kBreak, 0, TableRole::kCell},
    {"center", kBreak},
    {"col", kBreak},
    {"colgroup", kBreak},
    {"dd", kBreak},
    {"details", kBreak},
    {"dialog", kBreak},
    {"dir", kBreak},
    {"div", kBreak},
    {"dl", kBreak},
    {"dt", kBreak},
    {"fieldset", kBreak},
    {"figcaption", kBreak},
    {"figure", kBreak},
    {"footer", kBreak},
    {"form", kBreak},
    {"frame", kBreak},
    {"frameset", kBreak},
    {"h1", kBreak},
    {"h2", kBreak},
    {"h3", kBreak},
    {"h4", kBreak},
    {"h5", kBreak},
    {"h6", kBreak},
    {"head", kBreak | kIsHead | kInHead},
    {"header", kBreak},
    {"hgroup", kBreak},
    {"hr", kBreak},
    {"html", kBreak},
    {"iframe", kRawText},
    {"legend", kBreak},
    {"li", kBreak},
    {"link", kBreak | kInHead},
    {"listing", kKeepsWhitespace},
    {"main", kBreak},
    {"menu", kBreak},
    {"meta", kBreak | kInHead},
    {"marquee", 0, 0, TableRole::kMarker},
    {"nav", kBreak},
    {"noembed", kRawText},
    {"noframes", kBreak | kInHead | kRawText},
    {"noscript", kInHead | kRawText},
    {"object", 0, 0, TableRole::kMarker},
    {"ol", kBreak},
    {"optgroup", kBreak},
    {"option", kBreak},
    {"p", kBreak},
    {"plaintext", kIsPlaintext},
    {"pre", kBreak | kKeepsWhitespace},
    {"script", kInHead | kRawText | kIsScript},
    {"section", kBreak},
    {"style", kInHead | kRawText},
    {"summary", kBreak},
    {"table", kBreak, 0, TableRole::kTable},
    {"tbody", kBreak, 0, TableRole::kRowGroup},
    {"td", kBreak, 0, TableRole::kCell},
    {"template", kInHead, 0, TableRole::kMarker},
    {"textarea", kRawText},
    {"tfoot", kBreak, 0, TableRole::kRowGroup},
    {"th", kBreak, 0, TableRole::kCell},
    {"thead", kBreak, 0, TableRole::kRowGroup},
    {"title", kBreak | kInHead | kRawText},
    {"tr", kBreak, 0, TableRole::kRowGroup},
    {"ul", kBreak},
    {"xmp", kRawText},
};

struct Entry {
  Key key;
  ElementInfo info;
};

constexpr auto kTable = [] {
  std::array<Entry, std::size(kElements)> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Element& e = kElements[i];
    table[i] = {MakeKey(e.name), {e.flags, e.formatting, e.table}};
  }
  std::sort(table.begin(), table.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return table;
}();

}  // namespace

ElementInfo ElementInfoOf(std::string_view name) {
  if (name.empty() || name.size() > kLongestName || name.find('\0') != name.npos) return {};
  const Key key = MakeKey(name);
  const auto found = std::lower_bound(kTable.begin(), kTable.end(), key,
                                      [](const Entry& e, const Key& k) { return e.key < k; });
  return found != kTable.end() && found->key == key ? found->info : ElementInfo{};
}

}  // namespace skarvel
