// The scan's hot loop: copying running text that no rule changes, sixteen
// bytes at a time where it can.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/byte_class.h"
#include "engine/byte_vector.h"

namespace skarvel {

// Whitespace in HTML: space, TAB, LF, CR and FF. No other byte, 0xA0 included.
inline constexpr ByteClass kWhitespace{' ', '\t', '\n', '\r', '\f'};

// Bytes of running text that the scan must look at: whitespace other than a
// lone space, and "<". A space is quiet unless whitespace or "<" follows it.
inline constexpr ByteClass kStopsText{'\t', '\n', '\r', '\f', '<'};

// Bytes that end a tag's name.
inline constexpr ByteClass kEndsTagName = kWhitespace.With({'/', '>'});

// Bytes that end an attribute's name.
inline constexpr ByteClass kEndsAttributeName = kEndsTagName.With({'='});

// Bytes that end an attribute value without quotes.
inline constexpr ByteClass kEndsBareValue = kWhitespace.With({'>'});

// Bytes that a double-quoted attribute value must not hold to go without its
// quotes (the HTML standard's rule for unquoted values), and the closing quote.
inline constexpr ByteClass kQuoteOrUnsafe = kWhitespace.With({'"', '\'', '=', '<', '>', '`'});

inline bool IsQuietText(std::uint8_t c, std::uint8_t next) {
  return !kStopsText[c] && !(c == ' ' && (kWhitespace[next] || next == '<'));
}

// The first byte from `from` on, and before `from` + `limit`, that
// `vector_marks` marks in the vectors it is given, or `from` + `limit`. The
// bytes up to a whole vector past the limit may be read.
template <typename Vector = ByteVector, typename VectorMarks>
inline const std::uint8_t* FindMarked(const std::uint8_t* from, std::size_t limit,
                                      VectorMarks vector_marks) {
  std::size_t n = 0;
  for (; n < limit; n += Vector::kSize) {
    const std::uint32_t marked = vector_marks(Vector::Load(from + n));
    if (marked != 0) {
      return from + std::min(limit, n + static_cast<std::size_t>(__builtin_ctz(marked)));
    }
  }
  return from + limit;
}

// Copies `count` bytes from `from` to `to`, which is not after it. Where the
// two lie a whole vector apart, whole vectors are copied: what they write past
// the end lies in the gap, and the bytes they read past it are in the buffer.
template <typename Vector = ByteVector>
inline void CopyDown(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  if (to == from) return;
  if (static_cast<std::size_t>(from - to) < Vector::kSize) {
    std::memmove(to, from, count);
    return;
  }
  for (std::size_t n = 0; n < count; n += Vector::kSize) {
    Vector::Load(from + n).Store(to + n);
  }
}

// The bytes that stop text, and VT: a run the vector form tests in one step
// where the bytes that stop text alone take three. VT is text, but rare
// enough to leave to the byte-by-byte path.
inline constexpr ByteClass kMayStopText = kStopsText.With({'\v'});

// The bytes of `x` that may not be quiet text, `next` holding the byte after
// each: those that may stop text, and a space before one of those or a space.
template <typename Vector>
inline std::uint32_t LoudTextBytes(Vector x, Vector next) {
  const Vector space = Vector::Splat(' ');
  const Vector next_stops = Members<kMayStopText>(next) | (next == space);
  return (Members<kMayStopText>(x) | ((x == space) & next_stops)).Mask();
}

// Copies the quiet text at `from` to `to` (which is `from` or before it), at
// most `limit` bytes, and returns how many it copied. The caller has found
// the first byte quiet; the byte after the last one copied is read too.
template <typename Vector = ByteVector>
inline std::size_t CopyTextRun(const std::uint8_t* from, std::uint8_t* to, std::size_t limit) {
  constexpr std::size_t kStep = Vector::kSize;
  to[0] = from[0];
  std::size_t n = 1;
  // A whole vector stored at `to` cannot reach bytes not yet read, since `to`
  // never runs ahead of `from`; what it writes past the run lies in the gap
  // between the two and is written over later.
  const bool gap = static_cast<std::size_t>(from - to) >= kStep;
  for (; n + kStep <= limit; n += kStep) {
    const Vector x = Vector::Load(from + n);
    const std::uint32_t loud = LoudTextBytes(x, Vector::Load(from + n + 1));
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
