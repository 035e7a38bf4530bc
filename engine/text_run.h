// The scan's hot loop: copying running text that no rule changes, sixteen
// bytes at a time where it can.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

// The bytes of `x` that are not quiet text, `next` holding the byte after each.
inline std::uint32_t LoudTextBytes(ByteVector x, ByteVector next) {
  const ByteVector space = ByteVector::Splat(' ');
  const ByteVector less = ByteVector::Splat('<');
  const ByteVector tab = ByteVector::Splat('\t');
  const ByteVector line_feed = ByteVector::Splat('\n');
  const ByteVector carriage_return = ByteVector::Splat('\r');
  const ByteVector form_feed = ByteVector::Splat('\f');
  const ByteVector other_space_or_less =
      (x == tab) | (x == line_feed) | (x == carriage_return) | (x == form_feed) | (x == less);
  const ByteVector next_is_space_or_less = (next == space) | (next == tab) | (next == line_feed) |
                                           (next == carriage_return) | (next == form_feed) |
                                           (next == less);
  const ByteVector space_that_counts = (x == space) & next_is_space_or_less;
  return (other_space_or_less | space_that_counts).Mask();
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
