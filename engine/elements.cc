/*
 * Maps an HTML element name, in any letter case, to the ElementInfo word the scan uses, through a
 * hash table built at compile time from kElements. MakeKey packs each listed name into a Key while
 * the table is built. ElementInfoAt builds the same Key at run time from raw buffer bytes, using
 * whole-word loads, masking and case folding, then probes the table with linear probing.
 * ElementNamed copies a string into a zero-padded buffer so it can take the same path. Both sides
 * must pack bytes the same way, or no lookup matches: byte i at bits 8*i, folded by Lower, with
 * the length in the top byte of tail.
 */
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

// Longer names are refused before packing: the head holds eight bytes, and the tail holds seven
// more plus the length byte.
constexpr std::size_t kLongestName = 15;

// Eight bytes with the letters A to Z made lower case.
constexpr std::uint64_t Lower(std::uint64_t bytes) {
  // Works on all eight bytes at once. Adding 0x25 to a byte's low seven bits sets its top bit only
  // above 'Z'; adding 0x3F sets it only from 'A' on. Neither sum passes 0xFF, so no carry reaches
  // the next byte. The XOR keeps the top bit for 'A' to 'Z' alone, and ~bytes drops bytes whose
  // own top bit was set, so 0xC9 is not folded as 'I'. Shifting 0x80 right by two gives the 0x20
  // that makes a letter lower case: 'D' (0x44) becomes 'd' (0x64).
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  const std::uint64_t low7 = bytes & (0x7F * kOnes);
  const std::uint64_t above_z = low7 + (0x7F - 'Z') * kOnes;
  const std::uint64_t from_a = low7 + (0x80 - 'A') * kOnes;
  const std::uint64_t upper = (from_a ^ above_z) & ~bytes & (0x80 * kOnes);
  return bytes | (upper >> 2);
}

// Puts byte i at bits 8*i, so the first byte is lowest, and folds case; it is given at most eight
// bytes.
constexpr std::uint64_t Pack(std::string_view bytes) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    word |= std::uint64_t{static_cast<std::uint8_t>(bytes[i])} << (8 * i);
  }
  return Lower(word);
}

// Example: "blockquote" gives a head of the folded bytes "blockquo" and a tail with "te" in its
// low two bytes and 10 in its top byte. A name of eight bytes or fewer leaves the tail holding the
// length alone.
constexpr Key MakeKey(std::string_view name) {
  const std::size_t head = std::min<std::size_t>(name.size(), 8);
  return {Pack(name.substr(0, head)), Pack(name.substr(head)) | (std::uint64_t{name.size()} << 56)};
}

// One row of the table: fields left out mean no formatting index, no table role and inline.
struct Element {
  std::string_view name;
  std::uint16_t flags;
  std::uint8_t formatting = 0;
  TableRole table = TableRole::kNone;
  BlockRole block = BlockRole::kInline;
};

using enum BlockRole;
constexpr TableRole kNoTable = TableRole::kNone;

// Short names for the flags, so each row below fits on one line.
constexpr std::uint16_t kBreak = kBreaksText;
constexpr std::uint16_t kInHead = kBelongsInHead;
constexpr std::uint16_t kHidden = kDrawsNothing;
constexpr std::uint16_t kLeaves = kLeavesForeign;
constexpr std::uint16_t kEnds = kEndsParagraph;
constexpr std::uint16_t kBounds = kBoundsImpliedEnds;

// The first fourteen rows give formatting the values 1 to 14, each formatting element's index plus
// one. Each row's place here, plus one, becomes its id.
constexpr Element kElements[] = {
    {"a", 0, 1},
    {"b", kLeaves, 2},
    {"big", kLeaves, 3},
    {"code", kLeaves, 4},
    {"em", kLeaves, 5},
    {"font", 0, 6},
    {"i", kLeaves, 7},
    {"nobr", kLeaves, 8},
    {"s", kLeaves, 9},
    {"small", kLeaves, 10},
    {"strike", kLeaves, 11},
    {"strong", kLeaves, 12},
    {"tt", kLeaves, 13},
    {"u", kLeaves, 14},
    {"address", kBreak | kEnds, 0, kNoTable, kPassable},
    {"applet", kKeepsWhitespace, 0, kNoTable, kBoundary},
    {"area", kIsVoid},
    {"article", kBreak | kEnds, 0, kNoTable, kBlock},
    {"aside", kBreak | kEnds, 0, kNoTable, kBlock},
    {"base", kInHead | kHidden | kIsVoid},
    {"basefont", kInHead | kIsVoid},
    {"bgsound", kInHead | kIsVoid},
    {"blockquote", kBreak | kLeaves | kEnds, 0, kNoTable, kBlock},
    {"body", kBreak | kLeaves, 0, kNoTable, kBody},
    {"br", kBreak | kLeaves | kIsVoid, 0, kNoTable, kLineBreak},
    {"button", kBounds},
    {"caption", kBreak, 0, TableRole::kCell, kCaption},
    {"center", kBreak | kLeaves, 0, kNoTable, kBlock},
    {"col", kBreak | kIsVoid, 0, TableRole::kRowGroup, kColumn},
    {"colgroup", kBreak, 0, TableRole::kRowGroup, kColumnGroup},
    {"dd", kBreak | kLeaves, 0, kNoTable, kDefinition},
    {"details", kBreak | kEnds, 0, kNoTable, kBlock},
    {"dialog", kEnds, 0, kNoTable, kDialog},
    {"dir", kBreak, 0, kNoTable, kBlock},
    {"div", kBreak | kLeaves | kEnds, 0, kNoTable, kPassable},
    {"dl", kBreak | kLeaves | kEnds, 0, kNoTable, kBlock},
    {"dt", kBreak | kLeaves, 0, kNoTable, kDefinition},
    {"embed", kIsVoid},
    {"fieldset", kBreak | kEnds, 0, kNoTable, kBlock},
    {"figcaption", kBreak | kEnds, 0, kNoTable, kBlock},
    {"figure", kBreak | kEnds, 0, kNoTable, kBlock},
    {"footer", kBreak | kEnds, 0, kNoTable, kBlock},
    {"form", kBreak, 0, kNoTable, kForm},
    {"frame", kIsVoid},
    {"frameset", 0},
    {"h1", kBreak | kLeaves | kEnds, 0, kNoTable, kHeading},
    {"h2", kBreak | kLeaves | kEnds, 0, kNoTable, kHeading},
    {"h3", kBreak | kLeaves | kEnds, 0, kNoTable, kHeading},
    {"h4", kBreak | kLeaves | kEnds, 0, kNoTable, kHeading},
    {"h5", kBreak | kLeaves | kEnds, 0, kNoTable, kHeading},
    {"h6", kBreak | kLeaves | kEnds, 0, kNoTable, kHeading},
    {"head", kBreak | kLeaves | kIsHead | kInHead, 0, kNoTable, kDocument},
    {"header", kBreak | kEnds, 0, kNoTable, kBlock},
    {"hgroup", kBreak | kEnds, 0, kNoTable, kBlock},
    {"hr", kBreak | kLeaves | kIsVoid | kEnds, 0, kNoTable, kVoid},
    {"html", kBreak, 0, kNoTable, kDocument},
    {"iframe", kRawText},
    {"img", kIsVoid},
    {"input", kIsVoid},
    {"keygen", kIsVoid},
    {"legend", kBreak, 0, kNoTable, kOther},
    {"li", kBreak | kLeaves, 0, kNoTable, kListItem},
    {"link", kInHead | kHidden | kIsVoid},
    {"listing", kKeepsWhitespace | kLeaves, 0, kNoTable, kBlock},
    {"main", kBreak | kEnds, 0, kNoTable, kBlock},
    {"menu", kBreak | kLeaves | kEnds, 0, kNoTable, kBlock},
    {"meta", kInHead | kHidden | kLeaves | kIsVoid},
    {"marquee", 0, 0, TableRole::kMarker, kBoundary},
    {"math", kIsForeign, 0, kNoTable, kForeign},
    {"nav", kBreak | kEnds, 0, kNoTable, kBlock},
    {"noembed", kRawText},
    {"noframes", kInHead | kRawText | kHidden},
    {"noscript", kInHead | kRawText},
    {"object", 0, 0, TableRole::kMarker, kBoundary},
    {"ol", kBreak | kLeaves | kEnds, 0, kNoTable, kList},
    {"optgroup", kBreak, 0, kNoTable, kOption},
    {"option", kBreak, 0, kNoTable, kOption},
    {"p", kBreak | kLeaves | kEnds, 0, kNoTable, kParagraph},
    {"param", kIsVoid},
    {"plaintext", kIsPlaintext},
    {"pre", kBreak | kLeaves | kKeepsWhitespace | kEnds, 0, kNoTable, kBlock},
    {"script", kInHead | kRawText | kIsScript | kHidden},
    {"search", kBreak | kEnds, 0, kNoTable, kBlock},
    {"section", kBreak | kEnds, 0, kNoTable, kBlock},
    {"select", kBounds},
    {"source", kIsVoid},
    {"style", kInHead | kRawText | kHidden},
    {"summary", kBreak, 0, kNoTable, kBlock},
    {"svg", kIsForeign, 0, kNoTable, kForeign},
    {"table", kBreak | kLeaves, 0, TableRole::kTable, kTable},
    {"tbody", kBreak, 0, TableRole::kRowGroup, kRowGroup},
    {"td", kBreak, 0, TableRole::kCell, kCell},
    {"template", kInHead | kHidden, 0, TableRole::kMarker, kTemplate},
    {"textarea", kRawText},
    {"tfoot", kBreak, 0, TableRole::kRowGroup, kRowGroup},
    {"th", kBreak, 0, TableRole::kCell, kCell},
    {"thead", kBreak, 0, TableRole::kRowGroup, kRowGroup},
    {"title", kInHead | kRawText | kHidden},
    {"tr", kBreak, 0, TableRole::kRowGroup, kRow},
    {"track", kIsVoid},
    {"ul", kBreak | kLeaves | kEnds, 0, kNoTable, kList},
    {"wbr", kIsVoid},
    {"xmp", kRawText},
};

struct Entry {
  Key key;             // all zero in an empty slot
  std::uint64_t info;  // the ElementInfo, as the one word it is
};

// An open-addressing hash table, filled at compile time: a lookup is one hash
// and, nearly always, one comparison.
constexpr std::size_t kSlots = 256;

// Mixes both words, multiplies by a 64-bit constant and keeps the top eight bits of the product,
// which pick one of the 256 slots. Building and lookup must both use this function.
constexpr std::size_t Slot(const Key& key) {
  return static_cast<std::size_t>(((key.head ^ (key.tail * 31)) * 0x9E3779B97F4A7C15u) >> 56);
}

// Filled during compilation: each name goes to its hash slot or to the next free one after it,
// wrapping at the end. The probe ends only while fewer names are listed than there are slots. A
// name listed twice would take two slots, and lookups would stop at the first.
constexpr auto kLookup = [] {
  std::array<Entry, kSlots> table{};
  for (const Element& e : kElements) {
    const Key key = MakeKey(e.name);
    std::size_t slot = Slot(key);
    while (!(table[slot].key == Key{})) slot = (slot + 1) % kSlots;
    // The id is the row's place in kElements plus one, which leaves 0 for unknown names; it fits a
    // byte only while the list stays under 255 rows.
    const ElementInfo info{e.flags, e.formatting, e.table, e.block,
                           static_cast<std::uint8_t>(&e - kElements + 1)};
    // Stored as one word, which relies on ElementInfo being eight bytes with no padding.
    table[slot] = {key, std::bit_cast<std::uint64_t>(info)};
  }
  return table;
}();

}  // namespace

ElementInfo ElementNamed(std::string_view name) {
  // Zero-filled and twice the longest name, so ElementInfoAt can read sixteen bytes from its start
  // whatever the length.
  std::array<std::uint8_t, 2 * kLongestName> padded{};
  // Checked before the copy, which would otherwise run past the buffer.
  if (name.size() > kLongestName) return {};
  std::memcpy(padded.data(), name.data(), name.size());
  return ElementInfoAt(padded.data(), name.size());
}

ElementInfo ElementInfoAt(const std::uint8_t* name, std::size_t length) {
  // Unsigned wrap makes one test of both bounds: length 0 gives SIZE_MAX and length 16 gives 15,
  // and both are refused, so only lengths 1 to 15 go on.
  if (length - 1 >= kLongestName) return {};  // no name, or longer than any known
  // Whole words loaded, and the bytes past the name masked away. Most names
  // fit in the first word, which leaves the second to the length alone.
  std::uint64_t head = 0;
  // Reads eight bytes even for shorter names, which the caller's buffer must allow; the mask below
  // drops whatever follows the name.
  std::memcpy(&head, name, 8);
  if constexpr (std::endian::native == std::endian::big) {
    head = __builtin_bswap64(head);  // the first byte lowest, as Pack puts it
  }
  // The length goes in the top byte, where MakeKey puts it.
  std::uint64_t tail = std::uint64_t{length} << 56;
  // Length 8 takes neither branch: the head is already whole, and a shift by 64 would be
  // undefined. Example: length 2 masks with 0xFFFF.
  if (length < 8) {
    head &= (std::uint64_t{1} << (8 * length)) - 1;
  } else if (length > 8) {
    std::uint64_t rest = 0;
    std::memcpy(&rest, name + 8, 8);
    if constexpr (std::endian::native == std::endian::big) rest = __builtin_bswap64(rest);
    // Masked to length - 8 bytes before folding, so "blockquote" keeps two. The length byte is
    // ORed in apart and is never folded.
    tail |= Lower(rest & ((std::uint64_t{1} << (8 * (length - 8))) - 1));
  }
  const Key key{Lower(head), tail};
  // Linear probing, in the order kLookup was filled: a match returns its word, and an empty slot
  // means the name is not listed. The loop ends because the table holds fewer names than slots.
  for (std::size_t slot = Slot(key);; slot = (slot + 1) % kSlots) {
    const Entry& entry = kLookup[slot];
    if (entry.key == key) return std::bit_cast<ElementInfo>(entry.info);
    if (entry.key == Key{}) return {};
  }
}

}  // namespace skarvel
