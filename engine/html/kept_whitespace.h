// PRE and its like, whose whitespace is kept.
// Part of the scanner: included by engine/scanner.cc alone.
#pragma once

#include "engine/html/scanner_class.h"

namespace skarvel::html {

// PRE and its like: everything is copied up to the end tag that closes the
// outermost one, as a browser reads it: tags whole, so that no "</pre>" in
// an attribute value counts, comments and the text of SCRIPT and its like
// whole, and only the tags of the element that opened the mode nesting.
template <bool kBest>
inline void Scanner<kBest>::ScanKeptWhitespace() {
  if (buf_[read_] != '<') {
    const std::size_t from = write_;
    const bool references = best_ && AmpersandAhead(end_ - read_);
    const bool less = CopyToNextLess();
    if (references) ShortenReferencesWritten(from, !less);
    return;
  }
  const MarkupAt& markup = ReadMarkup(read_);
  switch (markup.kind) {
    case Markup::kText:
      CopyTo(read_ + 1);
      return;
    case Markup::kComment: {
      const Comment comment = ReadComment(read_);
      if (comment.kind == CommentKind::kUnterminated) {
        where_.mode = Mode::kVerbatim;
      } else {
        CopyTo(comment.end);
      }
      return;
    }
    case Markup::kDoctype:
    case Markup::kBogusComment:
      CopyTo(After(read_, '>'));
      return;
    case Markup::kStartTag:
    case Markup::kEndTag:
      break;
  }
  const bool start = markup.kind == Markup::kStartTag;
  if (start && (markup.element.flags & kIsPlaintext)) {
    where_.mode = Mode::kVerbatim;
    return;
  }
  const std::string_view kept = where_.keep_name.View();
  if (markup.name_end - markup.name_begin == kept.size() && FoldedTextAt(markup.name_begin, kept)) {
    if (start) {
      ++where_.keep_depth;
    } else if (--where_.keep_depth == 0) {
      where_.mode = Mode::kText;  // the end tag is compacted as any other
      return;
    }
  }
  // The name of a raw text element is taken first: copying may write over
  // the bytes it was read from.
  const bool raw = start && (markup.element.flags & kRawText);
  const ElementName raw_name =
      raw ? ElementName(buf_ + markup.name_begin, markup.name_end - markup.name_begin)
          : ElementName();
  last_tag_.drop_slash =
      best_ && start && (markup.element.flags & kIsVoid) && tree_.foreign_depth == 0;
  CopyTag(markup);
  if (where_.mode == Mode::kVerbatim) return;
  Opened(markup, start);
  if (!raw) return;
  // Its text is no markup up to its own end tag.
  const std::size_t end = RawTextEnd(read_, raw_name.View());
  if (end == end_) {
    where_.mode = Mode::kVerbatim;
    return;
  }
  CopyTo(end);
}

}  // namespace skarvel::html
