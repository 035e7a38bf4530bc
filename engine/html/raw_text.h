// The text of raw text elements (SCRIPT, STYLE, TEXTAREA...), handed over whole.
// Part of the scanner: included by engine/scanner.cc alone.
#pragma once

#include <cstring>
#include <string>

#include "engine/css/minifier.h"
#include "engine/html/scanner_class.h"
#include "engine/js/minifier.h"
#include "engine/json/minifier.h"

namespace skarvel::html {

// Up to the next "<" (or the checkpoint), and what it begins.
template <bool kBest>
inline bool Scanner<kBest>::CopyToNextLess() {
  const std::size_t stop = std::min(progress_.checkpoint + 1, end_);
  const std::size_t less = FindByte(read_, stop, '<');
  CopyTo(less);
  return less < stop;
}

// The text of a raw text element, handed over whole: its end is found
// first, reading only, and the text up to there is one span.
template <bool kBest>
inline void Scanner<kBest>::ScanRawText() {
  const std::string_view name = where_.raw_name.View();
  const std::size_t end =
      where_.raw_kind == RawKind::kScript ? ScriptDataEnd(read_, name) : RawTextEnd(read_, name);
  if (where_.minify_css && end < end_) {
    MinifyStyleText(end);
  } else if (where_.minify_json && end < end_) {
    MinifyScriptJson(end);
  } else if (where_.minify_script && end < end_) {
    MinifyScriptText(end);
  } else {
    CopyTo(end);
  }
  if (end < end_) where_.mode = Mode::kText;  // the end tag is compacted as any other
}

// Whether `text` holds `lower` in any case; `lower` holds no letter but
// lower-case ASCII ones.
inline bool HoldsFolded(std::string_view text, std::string_view lower) {
  for (std::size_t at = 0; at + lower.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < lower.size() && (text[at + i] | (lower[i] >= 'a' ? 0x20 : 0)) == lower[i]) ++i;
    if (i == lower.size()) return true;
  }
  return false;
}

// Whether `text` holds "</style" in any case.
inline bool HoldsStyleEndTag(std::string_view text) {
  constexpr std::string_view kName = "style";
  for (std::size_t at = text.find("</"); at != std::string_view::npos;
       at = text.find("</", at + 1)) {
    if (text.size() - at - 2 < kName.size()) return false;
    bool same = true;
    for (std::size_t i = 0; i < kName.size(); ++i)
      same = same && (text[at + 2 + i] | 0x20) == kName[i];
    if (same) return true;
  }
  return false;
}

// A SCRIPT element's JSON, from read_ to `end`, its end tag, written
// without whitespace between its tokens. A text the script data states
// read with escapes ("<!--", "<script") stays as it is: where such text
// ends depends on more than the end tag.
template <bool kBest>
inline void Scanner<kBest>::MinifyScriptJson(std::size_t end) {
  const std::string_view text = View(read_, end);
  if (HoldsFolded(text, "<!--") || HoldsFolded(text, "<script")) {
    CopyTo(end);
    return;
  }
  WriteSmaller(json::MinifyJson(text), end);
}

// A SCRIPT element's JavaScript, from read_ to `end`, its end tag, written
// smaller. A text the script data states read with escapes ("<!--",
// "<script") stays as it is, and so does one that smaller would hold
// "</script", "<!--" or "<script": joined tokens must not end the element
// or change how the HTML parser reads it.
template <bool kBest>
inline void Scanner<kBest>::MinifyScriptText(std::size_t end) {
  const std::string_view text = View(read_, end);
  if (HoldsFolded(text, "<!--") || HoldsFolded(text, "<script")) {
    CopyTo(end);
    return;
  }
  const std::string script =
      js::MinifyScript(text, where_.module ? js::Goal::kModule : js::Goal::kScript);
  if (HoldsFolded(script, "</script") || HoldsFolded(script, "<!--") ||
      HoldsFolded(script, "<script")) {
    CopyTo(end);
    return;
  }
  WriteSmaller(script, end);
}

// A STYLE element's CSS, from read_ to `end`, its end tag, written smaller
// where it can be. The element must end where it ended: what is written
// never holds "</style" in any case.
template <bool kBest>
inline void Scanner<kBest>::MinifyStyleText(std::size_t end) {
  const std::string css = css::MinifyStyleSheet(View(read_, end));
  if (HoldsStyleEndTag(css)) {
    CopyTo(end);
    return;
  }
  WriteSmaller(css, end);
}

// Writes `smaller` in place of the text from read_ to `end`, where it is
// smaller; else copies the text as it is. Never longer: the scan writes
// behind what it reads.
template <bool kBest>
inline void Scanner<kBest>::WriteSmaller(std::string_view smaller, std::size_t end) {
  if (smaller.size() >= end - read_) {
    CopyTo(end);
    return;
  }
  std::memcpy(buf_ + write_, smaller.data(), smaller.size());
  write_ += smaller.size();
  read_ = end;
  changed_ = true;
}

// Where the end tag of the RAWTEXT or RCDATA element `name` (lower case)
// begins from `at` on, or end_ (RAWTEXT and RCDATA states, 13.2.5.2 and
// 13.2.5.3, with their end tag states).
template <bool kBest>
inline std::size_t Scanner<kBest>::RawTextEnd(std::size_t at, std::string_view name) const {
  for (;; ++at) {
    at = FindByte(at, end_, '<');
    if (at == end_ || EndTagAt(at, name)) return at;
  }
}

// Where the SCRIPT element's end tag begins from `at` on, or end_, as the
// script data states read it (13.2.5.4 and 13.2.5.15 to 13.2.5.31): text
// escapes with "<!--", then "<script" and "</script" inside it nest, and
// only "-->" leads back out.
template <bool kBest>
inline std::size_t Scanner<kBest>::ScriptDataEnd(std::size_t at, std::string_view name) const {
  enum class State { kData, kEscaped, kDoubleEscaped };
  State state = State::kData;
  std::size_t comment_close = 0;  // the "-->" that ends the escape
  for (;;) {
    if (state == State::kData) {
      at = FindByte(at, end_, '<');
      if (at == end_) return end_;
    } else {
      if (comment_close < at) {
        const std::size_t found = View(at, end_).find(kCommentClose);
        comment_close = found == std::string_view::npos ? end_ : at + found;
      }
      const std::size_t less = FindByte(at, comment_close, '<');
      if (less == comment_close) {
        at = std::min(comment_close + kCommentClose.size(), end_);
        state = State::kData;
        continue;
      }
      at = less;
    }
    // At a "<".
    if (EndTagAt(at, name)) {
      if (state != State::kDoubleEscaped) return at;
      state = State::kEscaped;
      at += kEndTagOpen.size() + name.size();
      continue;
    }
    if (state == State::kData && TextAt(at, kCommentOpen)) {
      std::size_t after = at + kCommentOpen.size();
      while (after < end_ && buf_[after] == '-') ++after;
      if (after < end_ && buf_[after] == '>') {
        at = after + 1;  // "<!-->" escapes nothing
        continue;
      }
      state = State::kEscaped;
      at += kCommentOpen.size();
      continue;
    }
    if (state == State::kEscaped && FoldedTextAt(at + 1, name)) {
      const std::size_t after = at + 1 + name.size();
      if (after < end_ && kEndsTagName[buf_[after]]) {
        state = State::kDoubleEscaped;
        at = after;
        continue;
      }
    }
    ++at;
  }
}

}  // namespace skarvel::html
