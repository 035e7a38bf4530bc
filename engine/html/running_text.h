// Text between tags, copied as it is, with its character references at the best level.
// Part of the scanner: included by engine/scanner.cc alone.
#pragma once

#include "engine/html/scanner_class.h"

namespace skarvel::html {

template <bool kBest>
inline void Scanner<kBest>::ScanText() {
  const std::uint8_t c = buf_[read_];
  if (c == '<') {
    ScanMarkup();
  } else if (kWhitespace[c]) {
    ScanWhitespace();
  } else {
    const std::size_t limit = std::min(progress_.checkpoint + 1, end_) - read_;
    const bool references = best_ && AmpersandAhead(limit);
    std::size_t count = CopyTextRun(buf_ + read_, buf_ + write_, limit);
    // A space the file ends in reads as quiet text before the tail; it
    // touches the end of the file, where whitespace goes.
    if (read_ + count == end_ && buf_[end_ - 1] == ' ' && count > 1) --count;
    read_ += count;
    write_ += count;
    if (references) ShortenReferencesWritten(write_ - count, count == limit);
    TextWritten();
  }
}

// Whether an "&" lies in the `count` bytes from read_ on, which are not
// yet read: the place of the next one is kept, since most text has none.
template <bool kBest>
inline bool Scanner<kBest>::AmpersandAhead(std::size_t count) {
  if (ahead_.ampersand < read_) {
    ahead_.ampersand = FindByte(read_, end_, '&');
  }
  return ahead_.ampersand - read_ < count;
}

// Writes the references in the text just copied, from `from` to write_,
// in their shortest form. Where the checkpoint ended the copy (`cut`), a
// reference it cut in two is copied on to its end first, so that every
// reference is read whole wherever the checkpoints fall.
template <bool kBest>
inline void Scanner<kBest>::ShortenReferencesWritten(std::size_t from, bool cut) {
  if (cut) {
    const std::size_t begins = from + CutReference(buf_ + from, write_ - from);
    while (begins < write_ && write_ - begins < kLongestReference && read_ < end_) {
      const std::uint8_t c = buf_[read_];
      if (c != ';' && !MayContinueReference(c)) break;
      buf_[write_++] = buf_[read_++];
      if (c == ';') break;
    }
  }
  // (The tail is nothing that follows, whatever its bytes.)
  const std::uint8_t next = read_ < end_ ? buf_[read_] : ' ';
  write_ = from + ShortenReferences(buf_ + from, write_ - from, next);
}

template <bool kBest>
inline void Scanner<kBest>::TextWritten() {
  spacing_.after_break = false;
  spacing_.text_open = true;
  tree_.in_head = false;  // text ends HEAD
  if (!tree_.open_blocks.BodyStarted()) {
    tree_.open_blocks.TextWritten();
    ahead_.markup_at = kNowhere;  // what a tag does may have changed
  }
}

// Whether a byte-order mark at `at` would come first in the file if what
// stands before it from the start went. Anywhere else it is text, a
// zero-width no-break space; first, it is read as the page's encoding mark.
template <bool kBest>
inline bool Scanner<kBest>::ByteOrderMarkAfter(bool file_start, std::size_t at) const {
  return file_start && TextAt(at, "\xEF\xBB\xBF");
}

}  // namespace skarvel::html
