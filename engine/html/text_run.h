// The scan's hot loop: copying running text that no rule changes, sixteen
// bytes at a time where it can.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/common/byte_class.h"
#include "engine/common/byte_vector.h"
#include "engine/common/vector_loops.h"
#include "engine/html/html_bytes.h"

namespace skarvel {

// Bytes of running text that the scan must look at: whitespace other than a
// lone space, and "<". A space is quiet unless whitespace or "<" follows it.
inline constexpr ByteClass kStopsText{'\t', '\n', '\r', '\f', '<'};

inline bool IsQuietText(std::uint8_t c, std::uint8_t next) {
  return !kStopsText[c] && !(c == ' ' && (kWhitespace[next] || next == '<'));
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
      const auto quiet = static_cast<std::size_t>(std::countr_zero(loud));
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
