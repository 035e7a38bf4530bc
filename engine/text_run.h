// The scan's hot loop: copying running text that no rule changes, sixteen
// bytes at a time where it can.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/byte_vector.h"

namespace skarvel {

// Whitespace in HTML: space, TAB, LF, CR and FF. No other byte, 0xA0 included.
inline constexpr std::array<bool, 256> kIsSpace = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {' ', '\t', '\n', '\r', '\f'}) table[c] = true;
  return table;
}();

// Bytes of running text that the scan must look at: whitespace other than a
// lone space, and "<". A space is quiet unless whitespace or "<" follows it.
inline constexpr std::array<bool, 256> kStopsText = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'\t', '\n', '\r', '\f', '<'}) table[c] = true;
  return table;
}();

inline bool IsQuietText(std::uint8_t c, std::uint8_t next) {
  return !kStopsText[c] && !(c == ' ' && (kIsSpace[next] || next == '<'));
}

// Each whitespace byte of `x` set: TAB to CR, less VT, and space.
inline ByteVector Whitespace(ByteVector x) {
  return (x.Between('\t', '\r') ^ (x == ByteVector::Splat('\v'))) | (x == ByteVector::Splat(' '));
}

// The whitespace bytes of `x`.
inline std::uint32_t SpaceBytes(ByteVector x) {
  return Whitespace(x).Mask();
}

// Bytes that end a tag's name: whitespace, "/" and ">".
inline constexpr std::array<bool, 256> kEndsTagName = [] {
  std::array<bool, 256> table = kIsSpace;
  table['/'] = table['>'] = true;
  return table;
}();

inline std::uint32_t TagNameEndBytes(ByteVector x) {
  return (Whitespace(x) | (x == ByteVector::Splat('/')) | (x == ByteVector::Splat('>'))).Mask();
}

// Bytes that end an attribute's name: those that end a tag's name, and "=".
inline constexpr std::array<bool, 256> kEndsAttributeName = [] {
  std::array<bool, 256> table = kEndsTagName;
  table['='] = true;
  return table;
}();

inline std::uint32_t AttributeNameEndBytes(ByteVector x) {
  return (Whitespace(x) | (x == ByteVector::Splat('/')) | (x == ByteVector::Splat('>')) |
          (x == ByteVector::Splat('=')))
      .Mask();
}

// Bytes that end a value without quotes: whitespace and ">".
inline constexpr std::array<bool, 256> kEndsBareValue = [] {
  std::array<bool, 256> table = kIsSpace;
  table['>'] = true;
  return table;
}();

inline std::uint32_t BareValueEndBytes(ByteVector x) {
  return (Whitespace(x) | (x == ByteVector::Splat('>'))).Mask();
}

// The first byte from `from` on, and before `from` + `limit`, that
// `vector_marks` marks in the vectors it is given, or `from` + `limit`. The
// bytes up to a whole vector past the limit may be read.
template <typename VectorMarks>
inline const std::uint8_t* FindMarked(const std::uint8_t* from, std::size_t limit,
                                      VectorMarks vector_marks) {
  std::size_t n = 0;
  for (; n < limit; n += ByteVector::kSize) {
    const std::uint32_t marked = vector_marks(ByteVector::Load(from + n));
    if (marked != 0) {
      return from + std::min(limit, n + static_cast<std::size_t>(__builtin_ctz(marked)));
    }
  }
  return from + limit;
}

// Bytes that a double-quoted attribute value must not hold to go without its
// quotes (the HTML standard's rule for unquoted values), and the closing quote.
inline constexpr std::array<bool, 256> kQuoteOrUnsafe = [] {
  std::array<bool, 256> table = kIsSpace;
  for (unsigned char c : {'"', '\'', '=', '<', '>', '`'}) table[c] = true;
  return table;
}();

inline std::uint32_t QuoteOrUnsafeBytes(ByteVector x) {
  return (Whitespace(x) | (x == ByteVector::Splat('"')) | (x == ByteVector::Splat('\'')) |
          x.Between('<', '>') | (x == ByteVector::Splat('`')))
      .Mask();
}

// Copies `count` bytes from `from` to `to`, which is not after it. Where the
// two lie a whole vector apart, whole vectors are copied: what they write past
// the end lies in the gap, and the bytes they read past it are in the buffer.
inline void CopyDown(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  if (to == from) return;
  if (static_cast<std::size_t>(from - to) < ByteVector::kSize) {
    std::memmove(to, from, count);
    return;
  }
  for (std::size_t n = 0; n < count; n += ByteVector::kSize) {
    ByteVector::Load(from + n).Store(to + n);
  }
}

// The bytes of `x` that may not be quiet text, `next` holding the byte after
// each: TAB, LF, VT, FF, CR and "<", and a space before any of those or
// another space. VT is text, but rare enough to leave to the slow path.
inline std::uint32_t LoudTextBytes(ByteVector x, ByteVector next) {
  const ByteVector space = ByteVector::Splat(' ');
  const ByteVector less = ByteVector::Splat('<');
  const ByteVector stops = x.Between('\t', '\r') | (x == less);
  const ByteVector next_stops = next.Between('\t', '\r') | (next == less) | (next == space);
  return (stops | ((x == space) & next_stops)).Mask();
}

// Copies the quiet text at `from` to `to` (which is `from` or before it), at
// most `limit` bytes, and returns how many it copied. The caller has found
// the first byte quiet; the byte after the last one copied is read too.
inline std::size_t CopyTextRun(const std::uint8_t* from, std::uint8_t* to, std::size_t limit) {
  constexpr std::size_t kStep = ByteVector::kSize;
  to[0] = from[0];
  std::size_t n = 1;
  // A whole vector stored at `to` cannot reach bytes not yet read, since `to`
  // never runs ahead of `from`; what it writes past the run lies in the gap
  // between the two and is written over later.
  const bool gap = static_cast<std::size_t>(from - to) >= kStep;
  for (; n + kStep <= limit; n += kStep) {
    const ByteVector x = ByteVector::Load(from + n);
    const std::uint32_t loud = LoudTextBytes(x, ByteVector::Load(from + n + 1));
    if (loud != 0) {
      const auto quiet = static_cast<std::size_t>(__builtin_ctz(loud));
      if (gap) {
        x.Store(to + n);
      } else {
        for (std::size_t i = 0; i < quiet; ++i) to[n + i] = from[n + i];
      }
      return n + quiet;
    }
    x.Store(to + n);
  }
  for (; n < limit && IsQuietText(from[n], from[n + 1]); ++n) to[n] = from[n];
  return n;
}

}  // namespace skarvel
