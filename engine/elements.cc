#include "engine/elements.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

namespace skarvel {
namespace {

// A name of up to 15 bytes folded to lower case and packed into two words
// with its length, so that a lookup compares integers.
struct Key {
  std::uint64_t head = 0;  // the first eight bytes
  std::uint64_t tail = 0;  // the rest, and the length in the top byte
  constexpr bool operator==(const Key& other) const = default;
};

constexpr std::size_t kLongestName = 15;

// Eight bytes with the letters A to Z made lower case.
constexpr std::uint64_t Lower(std::uint64_t bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  const std::uint64_t low7 = bytes & (0x7F * kOnes);
  const std::uint64_t above_z = low7 + (0x7F - 'Z') * kOnes;
  const std::uint64_t from_a = low7 + (0x80 - 'A') * kOnes;
  const std::uint64_t upper = (from_a ^ above_z) & ~bytes & (0x80 * kOnes);
  return bytes | (upper >> 2);
}

constexpr std::uint64_t Pack(std::string_view bytes) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    word |= std::uint64_t{static_cast<std::uint8_t>(bytes[i])} << (8 * i);
  }
  return Lower(word);
}

constexpr Key MakeKey(std::string_view name) {
  const std::size_t head = std::min<std::size_t>(name.size(), 8);
  return {Pack(name.substr(0, head)), Pack(name.substr(head)) | (std::uint64_t{name.size()} << 56)};
}

struct Element {
  std::string_view name;
  std::uint16_t flags;
  std::uint8_t formatting = 0;
  TableRole table = TableRole::kNone;
};

constexpr std::uint16_t kBreak = kBreaksText;
constexpr std::uint16_t kInHead = kBelongsInHead;
constexpr std::uint16_t kHidden = kDrawsNothing;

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
    {"base", kInHead | kHidden},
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
    {"link", kInHead | kHidden},
    {"listing", kKeepsWhitespace},
    {"main", kBreak},
    {"menu", kBreak},
    {"meta", kInHead | kHidden},
    {"marquee", 0, 0, TableRole::kMarker},
    {"math", kIsForeign},
    {"nav", kBreak},
    {"noembed", kRawText},
    {"noframes", kInHead | kRawText | kHidden},
    {"noscript", kInHead | kRawText},
    {"object", 0, 0, TableRole::kMarker},
    {"ol", kBreak},
    {"optgroup", kBreak},
    {"option", kBreak},
    {"p", kBreak},
    {"plaintext", kIsPlaintext},
    {"pre", kBreak | kKeepsWhitespace},
    {"script", kInHead | kRawText | kIsScript | kHidden},
    {"section", kBreak},
    {"style", kInHead | kRawText | kHidden},
    {"summary", kBreak},
    {"svg", kIsForeign},
    {"table", kBreak, 0, TableRole::kTable},
    {"tbody", kBreak, 0, TableRole::kRowGroup},
    {"td", kBreak, 0, TableRole::kCell},
    {"template", kInHead | kHidden, 0, TableRole::kMarker},
    {"textarea", kRawText},
    {"tfoot", kBreak, 0, TableRole::kRowGroup},
    {"th", kBreak, 0, TableRole::kCell},
    {"thead", kBreak, 0, TableRole::kRowGroup},
    {"title", kInHead | kRawText | kHidden},
    {"tr", kBreak, 0, TableRole::kRowGroup},
    {"ul", kBreak},
    {"xmp", kRawText},
};

struct Entry {
  Key key;  // all zero in an empty slot
  ElementInfo info;
};

// An open-addressing hash table, filled at compile time: a lookup is one hash
// and, nearly always, one comparison.
constexpr std::size_t kSlots = 256;

constexpr std::size_t Slot(const Key& key) {
  return static_cast<std::size_t>(((key.head ^ (key.tail * 31)) * 0x9E3779B97F4A7C15u) >> 56);
}

constexpr auto kTable = [] {
  std::array<Entry, kSlots> table{};
  for (const Element& e : kElements) {
    const Key key = MakeKey(e.name);
    std::size_t slot = Slot(key);
    while (!(table[slot].key == Key{})) slot = (slot + 1) % kSlots;
    table[slot] = {key, {e.flags, e.formatting, e.table}};
  }
  return table;
}();

}  // namespace

ElementInfo ElementInfoAt(const std::uint8_t* name, std::size_t length) {
  if (length == 0 || length > kLongestName) return {};
  // Two words loaded whole, and the bytes past the name masked away.
  std::uint64_t head = 0, tail = 0;
  std::memcpy(&head, name, 8);
  std::memcpy(&tail, name + 8, 8);
  if constexpr (std::endian::native == std::endian::big) {
    head = __builtin_bswap64(head);  // the first byte lowest, as Pack puts it
    tail = __builtin_bswap64(tail);
  }
  if (length < 8) {
    head &= (std::uint64_t{1} << (8 * length)) - 1;
    tail = 0;
  } else {
    tail &= (std::uint64_t{1} << (8 * (length - 8))) - 1;
  }
  const Key key{Lower(head), Lower(tail) | (std::uint64_t{length} << 56)};
  for (std::size_t slot = Slot(key);; slot = (slot + 1) % kSlots) {
    if (kTable[slot].key == key) return kTable[slot].info;
    if (kTable[slot].key == Key{}) return {};
  }
}

}  // namespace skarvel
