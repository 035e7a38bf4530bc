// What the scan needs to know about an element, by its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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
  // Its start tag ends SVG or MathML content around it, and is HTML.
  kLeavesForeign = 1 << 9,
  // A void element: it has no end tag, and a "/" before its ">" means nothing.
  kIsVoid = 1 << 10,
  // Its start tag ends an open P, and the HTML standard lets the P's end tag
  // be left out before it. (TABLE is not among them: in quirks mode it
  // does not end the P.)
  kEndsParagraph = 1 << 11,
  // BUTTON and SELECT: inline to the scan, but an LI, DD or DT start tag
  // inside one does not close what is open outside it, nor does a P's end
  // tag find the P.
  kBoundsImpliedEnds = 1 << 12,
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
  // TR, TBODY, THEAD, TFOOT, COL and COLGROUP: their start tags end an open
  // cell, and the end tags of the first four too
  kRowGroup,
  kCell,    // TD, TH and CAPTION: a marker that the cell's end takes away
  kMarker,  // OBJECT, MARQUEE and TEMPLATE
};

// How an element opens and closes in a browser's stack of open elements, as
// far as the boxes that separate words go.
enum class BlockRole : std::uint8_t {
  kInline,      // not followed: its tags make no block box
  kBlock,       // its end tag closes it only while it is in scope
  kPassable,    // DIV and ADDRESS: blocks that an LI, DD or DT start looks past
  kParagraph,   // P: its end tag always makes a box, an empty one if none is open
  kOther,       // LEGEND: closed as any unknown element is
  kOption,      // OPTION, OPTGROUP: followed no further than their start tags
  kLineBreak,   // BR: its end tag is read as a start tag
  kVoid,        // HR: never left open
  kColumn,      // COL: a table part, never left open
  kListItem,    // LI
  kDefinition,  // DD, DT
  kHeading,     // H1 to H6: any heading's end tag closes any
  kList,        // OL, UL: they bound where an LI's end tag looks
  kDialog,      // hidden unless it has an OPEN attribute; drawn out of the flow if so
  kForm,        // only one is open at a time
  kTable,
  kRowGroup,  // TBODY, THEAD, TFOOT
  kRow,       // TR
  kCell,      // TD, TH
  kCaption,
  kColumnGroup,  // COLGROUP
  kDocument,     // HTML, HEAD: one of each, then dropped
  kBody,         // BODY: one, then dropped
  kBoundary,     // APPLET, OBJECT, MARQUEE: the end tags inside find nothing outside
  kTemplate,     // a boundary whose content is never shown
  kForeign,      // SVG, MATH
};

// Eight bytes, aligned, so that it is copied and returned as one word, never
// pieced together in memory and read back whole.
struct alignas(8) ElementInfo {
  std::uint16_t flags = 0;
  std::uint8_t formatting = 0;  // 1 + its index among the formatting elements, or 0
  TableRole table = TableRole::kNone;
  BlockRole block = BlockRole::kInline;
  std::uint8_t id = 0;  // tells names apart: 1 + its place in the scan's table, or 0
  // Fills the word. With no padding the table can hold each answer as a
  // plain word, and a lookup returns that word rather than rebuilding it
  // field by field.
  std::uint16_t unused = 0;
};

// What the scan knows of the element named by the `length` bytes at `name`,
// in any letter case; nothing for names it treats as plain inline elements,
// unknown and custom elements among them. The 16 bytes from `name` on may all
// be read, whatever the length: the scan's buffer has room after its text.
ElementInfo ElementInfoAt(const std::uint8_t* name, std::size_t length);

// The same for a name given in lower case.
ElementInfo ElementNamed(std::string_view name);

}  // namespace skarvel
