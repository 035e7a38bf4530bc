// Loops over a page a whole vector at a time, for every language's reader.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/common/byte_vector.h"

namespace skarvel {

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
      return from + std::min(limit, n + static_cast<std::size_t>(std::countr_zero(marked)));
    }
  }
  return from + limit;
}

// The last byte equal to `c` before `to` and not before `from`, or nullptr:
// a whole vector at a time from the end, where one fits.
template <typename Vector = ByteVector>
inline const std::uint8_t* FindLastByte(const std::uint8_t* from, const std::uint8_t* to,
                                        std::uint8_t c) {
  const Vector wanted = Vector::Splat(c);
  for (; static_cast<std::size_t>(to - from) >= Vector::kSize; to -= Vector::kSize) {
    const std::uint32_t found = (Vector::Load(to - Vector::kSize) == wanted).Mask();
    if (found != 0) return to - Vector::kSize + std::bit_width(found) - 1;
  }
  for (; to > from; --to) {
    if (to[-1] == c) return to - 1;
  }
  return nullptr;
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

}  // namespace skarvel
