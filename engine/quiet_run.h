// The scan's hot loop: copying a run of bytes that no rule changes, sixteen
// at a time where it can.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/byte_vector.h"

namespace skarvel {

// What the scan does with a byte outside protected blocks. kPlain bytes are
// touched by no rule but the one for the space between tags, which only looks
// two places behind a "<".
enum ByteClass : std::uint8_t {
  kPlain,
  kTab,
  kCr,
  kSpace,
  kEquals,
  kLess,
  kGreater,
  kDoubleQuote,
  kSingleQuote,
};

inline constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> table{};
  table['\t'] = kTab;
  table['\r'] = kCr;
  table[' '] = kSpace;
  table['='] = kEquals;
  table['<'] = kLess;
  table['>'] = kGreater;
  table['"'] = kDoubleQuote;
  table['\''] = kSingleQuote;
  return table;
}();

// Whether no rule changes the byte `c` between `before` and `after`: a plain
// byte, a space or "=" with no space on either side, and, where `tag_ends` is
// set, a ">" with no space before it (then the tag ends, nothing else).
constexpr bool IsQuiet(std::uint8_t before, std::uint8_t c, std::uint8_t after, bool tag_ends) {
  return kClass[c] == kPlain || ((c == ' ' || c == '=') && after != ' ' && before != ' ') ||
         (c == '>' && tag_ends && before != ' ');
}

struct QuietRun {
  std::size_t length;
  bool ends_tag;  // a ">" is among the bytes
};

// The bytes of `x` that IsQuiet refuses, given the bytes before and after each.
inline std::uint32_t LoudBytes(ByteVector before, ByteVector x, ByteVector after,
                               ByteVector greater_is_loud) {
  const ByteVector space = ByteVector::Splat(' ');
  const ByteVector space_before = before == space;
  const ByteVector space_near = space_before | (after == space);
  const ByteVector always_loud = (x == ByteVector::Splat('\t')) | (x == ByteVector::Splat('\r')) |
                                 (x == ByteVector::Splat('<')) | (x == ByteVector::Splat('"')) |
                                 (x == ByteVector::Splat('\''));
  const ByteVector loud_greater = (x == ByteVector::Splat('>')) & (space_before | greater_is_loud);
  const ByteVector loud_space_or_equals =
      ((x == space) | (x == ByteVector::Splat('='))) & space_near;
  return (always_loud | loud_greater | loud_space_or_equals).Mask();
}

// Copies the run of quiet bytes at `read` to `write`, at most `limit` of them.
// The caller has found the first byte quiet. The bytes up to `limit` + 1 are read.
inline QuietRun CopyQuietRun(std::uint8_t* buf, std::size_t read, std::size_t write,
                             std::size_t limit, bool tag_ends) {
  constexpr std::size_t kStep = ByteVector::kSize;
  const std::uint8_t* from = buf + read;
  std::uint8_t* to = buf + write;
  to[0] = from[0];
  std::size_t n = 1;
  bool ends_tag = from[0] == '>';
  const ByteVector greater_is_loud = ByteVector::All(!tag_ends);
  const ByteVector greater = ByteVector::Splat('>');
  // A whole block stored at `to` cannot reach bytes not yet read, since `to`
  // never runs ahead of `from`; what it writes past the run lies in the gap
  // between the two and is written over later.
  const bool gap = read - write >= kStep;
  for (; n + kStep <= limit; n += kStep) {
    const ByteVector x = ByteVector::Load(from + n);
    const std::uint32_t loud = LoudBytes(ByteVector::Load(from + n - 1), x,
                                         ByteVector::Load(from + n + 1), greater_is_loud);
    const std::uint32_t greaters = (x == greater).Mask();
    if (loud != 0) {
      const auto quiet = static_cast<std::size_t>(__builtin_ctz(loud));
      if (gap) {
        x.Store(to + n);
      } else {
        for (std::size_t i = 0; i < quiet; ++i) to[n + i] = from[n + i];
      }
      const std::uint32_t before_loud = (loud - 1) & ~loud;
      return {n + quiet, ends_tag || (greaters & before_loud) != 0};
    }
    x.Store(to + n);
    ends_tag = ends_tag || greaters != 0;
  }
  for (; n < limit && IsQuiet(from[n - 1], from[n], from[n + 1], tag_ends); ++n) {
    to[n] = from[n];
    ends_tag = ends_tag || from[n] == '>';
  }
  return {n, ends_tag};
}

}  // namespace skarvel
