// The candidate kernel, written once over a vector type of 16 or 32 bytes,
// for the files that build it for one instruction set each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/html/index_candidates.h"

namespace skarvel::html::index_internal {

template <typename Vector>
inline void MarkCandidates(const std::uint8_t* bytes, std::size_t blocks, std::uint64_t* out) {
  const auto splat = [](char c) { return Vector::Splat(static_cast<std::uint8_t>(c)); };
  // Letters are compared with their case bit set, which makes no other
  // byte a lower-case letter.
  const Vector lower = splat(' ');
  for (std::size_t b = 0; b < blocks; ++b) {
    std::uint64_t marks = 0;
    for (std::size_t part = 0; part < kCandidateBlock; part += Vector::kSize) {
      const std::uint8_t* at = bytes + b * kCandidateBlock + part;
      const Vector here = Vector::Load(at);
      const Vector next = Vector::Load(at + 1) | lower;
      const Vector after = Vector::Load(at + 2) | lower;
      const Vector folded = here | lower;
      const Vector next_l = next == splat('l');
      const Vector next_d = next == splat('d');
      const Vector tag = (here == splat('<')) & (((next == splat('s')) & (after == splat('t'))) |
                                                 (next_l & (after == splat('i'))) |
                                                 ((next == splat('b')) & (after == splat('a'))));
      const Vector words = ((folded == splat('d')) & next_d) | ((folded == splat('y')) & next_l) |
                           ((folded == splat('c')) & next_l & (after == splat('a'))) |
                           ((folded == splat('i')) & next_d);
      marks |= std::uint64_t{(tag | words).Mask()} << part;
    }
    out[b] = marks;
  }
}

}  // namespace skarvel::html::index_internal
