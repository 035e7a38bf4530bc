// A tag's attributes, read by the tokenizer's states, and written compacted.
// Part of the scanner: included by engine/scanner.cc alone.
#pragma once

#include "engine/html/scanner_class.h"

namespace skarvel::html {

// Reads the attributes of a tag from `at`, just after its name, to the end
// of the tag, following the tokenizer's states for attributes (HTML
// standard, 13.2.5.32 to 13.2.5.40): the one reader of tags, so that what
// a tag is taken to hold never depends on why it is read. With kWrite the
// scan writes them compacted as it goes, and a byte once written may no
// longer be read where it came from. A tag that the file ends in is no tag
// to a browser: from where that shows, the rest of the file is copied as
// it is (but with kFind, which changes nothing).
template <bool kBest>
template <typename Scanner<kBest>::TagPolicy kPolicy>
inline typename Scanner<kBest>::TagRead Scanner<kBest>::ReadTag(std::size_t at) {
  constexpr bool compact = kPolicy == TagPolicy::kWrite;
  constexpr bool find = kPolicy == TagPolicy::kFind;
  AttributeState state;
  TagRead read;
  for (;;) {
    const std::size_t space = at;
    at = BeforeAttributeName(at);
    read.close = at + (at + 1 < end_ && buf_[at] == '/');
    if (at >= end_) {
      if constexpr (!find) where_.mode = Mode::kVerbatim;
      read.next = space;
      return read;
    }
    if (buf_[at] == '>') {
      if constexpr (compact) Put('>');
      if constexpr (!find) last_tag_.self_closed = state.slash;
      read.next = at + 1;
      return read;
    }
    if (buf_[at] == '/') {
      if (at + 1 < end_) {
        at = SelfClosingStartTag<compact>(at, state);
        continue;
      }
      if constexpr (find) return read;  // a "/" the file ends in
    }
    const std::size_t name = at;
    at = AttributeName<compact>(at, at > space, state);
    // The attribute whose value is wanted (the page's CSS may ask about it,
    // or it says what a STYLE holds), if this is one.
    ValueSpan* styled = nullptr;
    if constexpr (find) {
      const std::size_t length = at - name;
      if (length == 6 && FoldedTextAt(name, "hidden")) read.hidden = true;
      if (length == 5 && FoldedTextAt(name, "class")) styled = &read.class_value;
      if (length == 2 && FoldedTextAt(name, "id")) styled = &read.id_value;
      if (length == 5 && FoldedTextAt(name, "style")) styled = &read.style_value;
      if (length == 4 && FoldedTextAt(name, "type")) styled = &read.type_value;
      if (length == 3 && FoldedTextAt(name, "src")) read.src = true;
      if (length == 8 && FoldedTextAt(name, "language")) styled = &read.language_value;
      // The first of two attributes of one name is the one a browser keeps.
      if (styled != nullptr && styled->begin != kNowhere) styled = nullptr;
    }
    // After attribute name state (13.2.5.34): whitespace, then "=" or not.
    const std::size_t equals = SkipSpaces(at);
    if (equals >= end_ || buf_[equals] != '=') continue;
    at = BeforeAttributeValue<compact>(equals, state);
    if (at >= end_) {
      if constexpr (find) return read;  // an "=" the file ends in
      continue;
    }
    const std::uint8_t quote = buf_[at];
    if (quote == '"' || quote == '\'') {
      const std::size_t value = at;
      at = AttributeValueQuoted<kPolicy>(at, state);
      if (at == kNowhere) {
        if constexpr (!find) where_.mode = Mode::kVerbatim;
        read.next = value;
        return read;
      }
      if (styled != nullptr) *styled = {value + 1, at - 1};
      // After attribute value (quoted) state (13.2.5.39): the next
      // attribute's name, "/" or ">" is read from here as after a space.
    } else if (quote != '>') {
      const std::size_t value = at;
      at = AttributeValueUnquoted<compact>(at, state);
      if (styled != nullptr) *styled = {value, at};
    }
  }
}

// Before attribute name state (13.2.5.32): past whitespace, and any "/"
// that no ">" follows, which a browser skips.
template <bool kBest>
inline std::size_t Scanner<kBest>::BeforeAttributeName(std::size_t at) const {
  for (at = SkipSpaces(at); at + 1 < end_ && buf_[at] == '/' && buf_[at + 1] != '>';) {
    at = SkipSpaces(at + 1);
  }
  return at;
}

// Self-closing start tag state (13.2.5.40): the "/" of "/>" at `at`.
template <bool kBest>
template <bool compact>
inline std::size_t Scanner<kBest>::SelfClosingStartTag(std::size_t at, AttributeState& state) {
  // The space stays where the slash would otherwise join a bare value.
  if constexpr (compact) {
    if (!last_tag_.drop_slash) {
      if (state.bare_value) Put(' ');
      Put('/');
    }
  }
  state.bare_value = state.bare_name = false;
  state.slash = true;
  return at + 1;
}

// Attribute name state (13.2.5.33): an attribute's name from `at`: its
// first byte, whatever it is, then up to whitespace, "/", ">" or "=".
// Returns where it ends.
template <bool kBest>
template <bool compact>
inline std::size_t Scanner<kBest>::AttributeName(std::size_t name, bool had_space,
                                                 AttributeState& state) {
  const std::size_t end = Find<kEndsAttributeName>(name + 1);
  // Read before the name is written: writing may cover where it was.
  state.alt = end - name == 3 && FoldedTextAt(name, "alt");
  if constexpr (compact) {
    // After a name, "=" would begin its value rather than a new name.
    if (had_space) Put(state.bare_name && buf_[name] == '=' ? '/' : ' ');
    CopyRange(name, end);
  }
  state.bare_value = false;
  state.bare_name = true;
  return end;
}

// Before attribute value state (13.2.5.35): the "=" at `equals`, and
// whitespace after it. Returns where the value begins.
template <bool kBest>
template <bool compact>
inline std::size_t Scanner<kBest>::BeforeAttributeValue(std::size_t equals, AttributeState& state) {
  state.bare_name = false;
  if constexpr (compact) Put('=');
  return SkipSpaces(equals + 1);
}

// Attribute value (double- and single-quoted) states (13.2.5.36 and
// 13.2.5.37): a value in quotes from `at`, its opening quote. Returns the
// position after its closing quote, or kNowhere where none follows.
template <bool kBest>
template <typename Scanner<kBest>::TagPolicy kPolicy>
inline std::size_t Scanner<kBest>::AttributeValueQuoted(std::size_t at, AttributeState& state) {
  constexpr bool compact = kPolicy == TagPolicy::kWrite;
  const std::uint8_t quote = buf_[at];
  if constexpr (kPolicy == TagPolicy::kFind) {
    const std::size_t close = FindByte(at + 1, end_, quote);
    return close == end_ ? kNowhere : close + 1;
  }
  // A double-quoted value is read once for both its end and whether it
  // could do without its quotes.
  std::size_t close = at + 1;
  if (quote == '"' || best_) close = Find<kQuoteOrUnsafe>(close);
  const bool safe = close < end_ && buf_[close] == quote;
  if (!safe) {
    close = FindByte(close, end_, quote);
    if (close == end_) return kNowhere;
  }
  if constexpr (compact) {
    if (best_ && close == at + 1 && EndsBareValue(close + 1)) {
      // An empty value is what the name alone gives: the "=" goes too.
      --write_;
      state.bare_name = true;
      return close + 1;
    }
    if (safe && (best_ || !state.alt) && !xml_ && QuotesCanGo(at + 1, close)) {
      CopyRange(at + 1, close);
      state.bare_value = true;
    } else {
      CopyRange(at, close + 1);
    }
  }
  return close + 1;
}

// Attribute value (unquoted) state (13.2.5.38): a value without quotes
// from `at`. Returns where it ends.
template <bool kBest>
template <bool compact>
inline std::size_t Scanner<kBest>::AttributeValueUnquoted(std::size_t at, AttributeState& state) {
  const std::size_t end = Find<kEndsBareValue>(at);
  if constexpr (compact) CopyRange(at, end);
  state.bare_value = true;
  return end;
}

// Whether the double-quoted value from `value` to `close`, which holds no
// byte that needs quotes, reads the same without them.
template <bool kBest>
inline bool Scanner<kBest>::QuotesCanGo(std::size_t value, std::size_t close) const {
  return value != close && EndsBareValue(close + 1);
}

// Whether the byte at `at` would end a value written without quotes
// before it as the closing quote did: the next attribute needs no space.
template <bool kBest>
inline bool Scanner<kBest>::EndsBareValue(std::size_t at) const {
  if (at >= end_) return false;
  const std::uint8_t after = buf_[at];
  return kWhitespace[after] || after == '>' || after == '/';
}

}  // namespace skarvel::html
