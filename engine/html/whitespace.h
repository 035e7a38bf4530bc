// Whitespace between text and tags: one space, or none where no browser shows it.
// Part of the scanner: included by engine/scanner.cc alone.
#pragma once

#include "engine/html/scanner_class.h"

namespace skarvel::html {

// A run of whitespace, with the comments that go within it, becomes one
// space, or nothing where it touches the start or end of the file or a tag
// around which no browser shows whitespace, or lies between tags in HEAD.
template <bool kBest>
inline void Scanner<kBest>::ScanWhitespace() {
  const bool file_start = read_ == 0;
  const std::size_t run = read_;
  std::size_t at = SkipSpaces(read_);
  const std::size_t first_comment = at;
  if (TextAt(at, kCommentOpen)) at = SkipSpacesAndComments<CommentsSkipped::kRemovable>(at);
  read_ = at;
  if (at >= end_) return;
  // While a formatting element is left open, a browser opens it again at
  // whitespace, and what follows lands inside the copy: the space stays.
  const bool reopens = tree_.open_formatting.Any();
  // Text in a table itself is moved out in front of the table with the
  // whitespace around it, where that whitespace is shown.
  const bool fosters = tree_.open_blocks.Fosters();
  const bool text_next = buf_[at] != '<' || ReadMarkup(at).kind == Markup::kText;
  // In an inline element moved out in front of a table, it lands beside
  // what else the table moves out, whatever tags come between: it stays.
  const bool fostered = tree_.open_blocks.InFosteredInline();
  if (!fostered && spacing_.after_break && !reopens && !(fosters && text_next) &&
      !ByteOrderMarkAfter(file_start, at)) {
    return;
  }
  if (!fostered && !text_next) {
    const MarkupAt& next = ReadMarkup(at);
    if (InHeadUnstyled() || (!reopens && next.effect == TagEffect::kBreaks &&
                             !(fosters && spacing_.text_open) && !next.moves_content)) {
      return;
    }
  }
  // The space ends the text node before the comments, which stay where
  // that node has glyphs and more text follows them.
  if (at != first_comment && spacing_.text_open && text_next) read_ = first_comment;
  Put(LineBreakStays(run, at) ? '\n' : ' ');
}

// Whether the whitespace from `run` to `at`, about to be written as one
// space, holds a line break that a browser may not show as a space: CSS
// takes a line break away beside a zero-width space (U+200B), and some
// browsers between two East Asian wide characters. Beside a byte outside
// ASCII, or a numeric character reference to a character outside ASCII
// ("&#8203;"), it stays a line break, which costs the same byte and leaves
// the choice to the browser, as in the page. (Named references are not
// looked at: the best level writes some out as the ASCII they stand for,
// and a second run would decide otherwise. Nothing before it in the file:
// nothing there is shown.)
template <bool kBest>
inline bool Scanner<kBest>::LineBreakStays(std::size_t run, std::size_t at) const {
  if (write_ == 0) return false;
  const std::uint8_t before = buf_[write_ - 1], after = buf_[at];
  const bool beside = before >= 0x80 || after >= 0x80 ||
                      (after == '&' && BeginsReferenceBeyondAscii(buf_ + at, end_ - at)) ||
                      (before == ';' && ReferenceBeyondAsciiEndsAt(write_));
  return beside && (std::memchr(buf_ + run, '\n', at - run) != nullptr ||
                    std::memchr(buf_ + run, '\r', at - run) != nullptr);
}

// Whether a numeric reference to a character outside ASCII, with its ";",
// ends just before `end` in what is written.
template <bool kBest>
inline bool Scanner<kBest>::ReferenceBeyondAsciiEndsAt(std::size_t end) const {
  if (end < 4 || buf_[end - 1] != ';') return false;
  std::size_t at = end - 1;
  const auto digit = [](std::uint8_t c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
  };
  while (at > 0 && end - at < 12 && digit(buf_[at - 1])) --at;
  if (at > 0 && (buf_[at - 1] | 0x20) == 'x') --at;
  return at >= 2 && BeginsReferenceBeyondAscii(buf_ + at - 2, end - (at - 2));
}

// Whether nothing but markup or the end of the file comes from `at`, just
// after a comment: whitespace there would go, since the comment, kept,
// would leave the scan after a tag. A comment between two pieces of text,
// whitespace included, keeps them apart as two text nodes, and a browser
// lays out each node's glyphs from its own start, so joining them can move
// glyphs by a fraction of a pixel; it also keeps "&amp" and "<" from
// joining what follows into a reference or a tag. So a comment goes only
// where no text touches it on one side.
template <bool kBest>
inline bool Scanner<kBest>::NoTextAfter(std::size_t at) {
  bool spaced = false;
  for (;;) {
    const std::size_t from = at;
    at = SkipSpaces(at);
    spaced = spaced || at != from;
    if (at >= end_) return true;
    if (buf_[at] != '<') return false;
    const MarkupAt& next = ReadMarkup(at);
    if (next.kind == Markup::kText) return false;
    if (next.kind == Markup::kComment) {
      const Comment comment = ReadComment(at);
      if (comment.kind == CommentKind::kRemovable) {
        at = comment.end;
        continue;
      }
    }
    if (next.dropped && next.effect != TagEffect::kBreaks) {
      // Text after it would join the text before the comment. (A BODY or
      // HTML end tag that ends what is shown is dropped too, but nothing
      // shown follows it.)
      const std::size_t close = next.kind == Markup::kStartTag || next.kind == Markup::kEndTag
                                    ? ReadTag<TagPolicy::kFind>(next.name_end).close
                                    : After(at, '>') - 1;
      if (close >= end_) return true;
      at = close + 1;
      continue;
    }
    return !spaced || InHeadUnstyled() ||
           (!tree_.open_formatting.Any() && next.effect == TagEffect::kBreaks &&
            !next.moves_content);
  }
}

}  // namespace skarvel::html
