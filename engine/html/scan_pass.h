// The pass over a page: the loop that hands each part of it to its reader.
// Part of the scanner: included by engine/scanner.cc alone.
#pragma once

#include "engine/html/scanner_class.h"

namespace skarvel::html {

template <bool kBest>
inline ScanResult Scanner<kBest>::Run() {
  // A page that holds a form feed is left as it is. The tokenizer counts a
  // form feed as whitespace but CSS does not: Chromium draws it, drops a
  // text node of whitespace alone after it, and places glyphs and
  // underlines around it by the text nodes as they stand, in ways no rule
  // here can follow; and a form feed inside a tag, made a space, would
  // leave a second run to compact the rest.
  if (FindByte(read_, end_, '\f') < end_) where_.mode = Mode::kVerbatim;
  // CSS that may make any element keep its whitespace leaves none to take.
  if (style_.EveryElementKeeps()) where_.mode = Mode::kVerbatim;
  if (end_ == 0) return {0, false};
  Housekeeping();
  for (;;) {
    // What is written must never reach what is yet to be read.
    assert(write_ <= read_);
    if (read_ > progress_.checkpoint) {
      if (read_ >= end_) break;
      Housekeeping();
    }
    if (read_ >= next_style_check_) CheckStyleText();
    switch (where_.mode) {
      case Mode::kText:
        ScanText();
        break;
      case Mode::kRawText:
        ScanRawText();
        break;
      case Mode::kKeepWhitespace:
        ScanKeptWhitespace();
        break;
      case Mode::kVerbatim:
        CopyTo(std::min(progress_.checkpoint + 1, end_));
        break;
    }
  }
  // HTML's and BODY's end tags may go where nothing follows them.
  while (!optional_tags_.empty() && optional_tags_.back().end == write_ &&
         !optional_tags_.back().start &&
         (optional_tags_.back().closed.id == names_.html ||
          optional_tags_.back().closed.role == BlockRole::kBody)) {
    write_ = optional_tags_.back().begin;
    optional_tags_.pop_back();
  }
  return {write_, changed_ || write_ != end_};
}

// The page's CSS was taken from what a quick look took for the text of its
// STYLE elements. Where the scan finds itself inside such text other than
// at the start of a STYLE element's own, the look took a STYLE tag in a
// comment, a value or a title for one, and its "text" is page the scan would
// compact: compacting it would let a second run find other CSS. The rest of
// the page is copied as it is.
template <bool kBest>
inline void Scanner<kBest>::CheckStyleText() {
  const auto& texts = index_.sources.style_texts;
  const auto begin = [&](std::size_t i) {
    return static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(texts[i].data()) - buf_);
  };
  while (style_text_ < texts.size() && begin(style_text_) + texts[style_text_].size() <= read_ &&
         !(texts[style_text_].empty() && begin(style_text_) == read_)) {
    ++style_text_;
  }
  next_style_check_ = kNowhere;
  if (style_text_ == texts.size()) return;
  const std::size_t from = begin(style_text_);
  if (read_ < from) {
    next_style_check_ = from;
  } else if (read_ > from || where_.mode != Mode::kRawText) {
    where_.mode = Mode::kVerbatim;
  } else {
    // The STYLE element's own text: looked at again once the scan is past it.
    next_style_check_ = read_ + 1;
  }
}

template <bool kBest>
inline std::size_t Scanner<kBest>::LastGreaterEnd() const {
  std::size_t at = end_;
  while (at > 0 && buf_[at - 1] != '>') --at;
  return at;
}

// Whether nothing a browser shows comes from `at` on: only whitespace,
// comments and BODY and HTML end tags. Read forward, the way the scan
// reads them, so that compacting what follows does not change the answer.
template <bool kBest>
inline bool Scanner<kBest>::NothingShownFrom(std::size_t at) {
  for (;;) {
    at = SkipSpacesAndComments<CommentsSkipped::kAll>(at);
    if (at == kNowhere || at >= end_) return true;
    if (FoldedTextAt(at, "</body") || FoldedTextAt(at, "</html")) {
      if (at + 6 >= end_) return true;  // a tag the file ends in hides the rest
      if (!kEndsTagName[buf_[at + 6]]) return false;
      at = ReadTag<TagPolicy::kFind>(at + 6).close + 1;
    } else {
      return false;
    }
  }
}

}  // namespace skarvel::html
