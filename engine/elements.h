// What the scan needs to know about an element, by its name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace skarvel {

enum ElementFlag : std::uint16_t {
  // No browser shows whitespace next to its tags: block-level and document elements.
  kBreaksText = 1 << 0,
  // May stand in HEAD, so its tags keep the scan there.
  kBelongsInHead = 1 << 1,
  // Its start tag opens HEAD.
  kIsHead = 1 << 2,
  // Text up to its end tag is never markup and is copied unchanged.
  kRawText = 1 << 3,
  // SCRIPT: raw text, with the escapes that "<!--" and "<script" make in it.
  kIsScript = 1 << 4,
  // Its whitespace counts, tags inside it included: copied unchanged up to the
  // end tag that closes it, counting nested ones.
  kKeepsWhitespace = 1 << 5,
  // Everything after its start tag is text, to the end of the file.
  kIsPlaintext = 1 << 6,
  // SVG and MATH: inside them, CDATA sections are text.
  kIsForeign = 1 << 7,
  // A browser draws no box for it (META, LINK, STYLE, SCRIPT, TITLE in the
  // body…): its tags neither separate words nor end a block, so whitespace
  // beside them is what it would be without them.
  kDrawsNothing = 1 << 8,
};

// The formatting elements, which a browser opens again in each block while
// one is left open: A, B, BIG, CODE, EM, FONT, I, NOBR, S, SMALL, STRIKE,
// STRONG, TT and U.
inline constexpr int kFormattingElements = 14;

// Where an element stands in a browser's handling of tables and of the
// markers that fence off the formatting elements opened outside it.
enum class TableRole : std::uint8_t {
  kNone,
  kTable,
  kRowGroup,  // TR, TBODY, THEAD and TFOOT: their tags end an open cell
  kCell,      // TD, TH and CAPTION: a marker that the cell's end takes away
  kMarker,    // OBJECT, MARQUEE and TEMPLATE
};

struct ElementInfo {
  std::uint16_t flags = 0;
  std::uint8_t formatting = 0;  // 1 + its index among the formatting elements, or 0
  TableRole table = TableRole::kNone;
};

// What the scan knows of the element named by the `length` bytes at `name`,
// in any letter case; nothing for names it treats as plain inline elements,
// unknown and custom elements among them. The 16 bytes from `name` on may all
// be read, whatever the length: the scan's buffer has room after its text.
ElementInfo ElementInfoAt(const std::uint8_t* name, std::size_t length);

}  // namespace skarvel
