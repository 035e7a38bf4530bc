// Sixteen bytes compared at once: SSE2 where the compiler has it, plain
// loops otherwise. The scan's kernels are written once over this type, and
// the portable form is built and tested too (SKARVEL_PORTABLE).
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(SKARVEL_PORTABLE)
#include <emmintrin.h>
#define SKARVEL_SSE2 1
#endif

namespace skarvel {

#ifdef SKARVEL_SSE2

class ByteVector {
 public:
  static constexpr std::size_t kSize = 16;

  static ByteVector Load(const std::uint8_t* from) {
    return ByteVector(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
  }
  static ByteVector Splat(std::uint8_t c) {
    return ByteVector(_mm_set1_epi8(static_cast<char>(c)));
  }

  void Store(std::uint8_t* to) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v_); }

  // Each byte all ones where the two are equal, zero elsewhere.
  ByteVector operator==(ByteVector other) const { return ByteVector(_mm_cmpeq_epi8(v_, other.v_)); }
  ByteVector operator|(ByteVector other) const { return ByteVector(_mm_or_si128(v_, other.v_)); }
  ByteVector operator&(ByteVector other) const { return ByteVector(_mm_and_si128(v_, other.v_)); }
  ByteVector operator^(ByteVector other) const { return ByteVector(_mm_xor_si128(v_, other.v_)); }

  // Each byte all ones where it lies from `low` to `high`, both included.
  ByteVector Between(std::uint8_t low, std::uint8_t high) const {
    const __m128i shifted = _mm_sub_epi8(v_, _mm_set1_epi8(static_cast<char>(low)));
    const __m128i span = _mm_set1_epi8(static_cast<char>(high - low));
    return ByteVector(_mm_cmpeq_epi8(_mm_min_epu8(shifted, span), shifted));
  }

  // Bit i set where byte i is set.
  std::uint32_t Mask() const { return static_cast<std::uint32_t>(_mm_movemask_epi8(v_)); }

 private:
  explicit ByteVector(__m128i v) : v_(v) {}
  __m128i v_;
};

#else

class ByteVector {
 public:
  static constexpr std::size_t kSize = 16;

  static ByteVector Load(const std::uint8_t* from) {
    ByteVector x;
    std::memcpy(x.b_, from, kSize);
    return x;
  }
  static ByteVector Splat(std::uint8_t c) {
    ByteVector x;
    std::memset(x.b_, c, kSize);
    return x;
  }

  void Store(std::uint8_t* to) const { std::memcpy(to, b_, kSize); }

  ByteVector operator==(ByteVector other) const {
    return Map(other, [](std::uint8_t a, std::uint8_t b) { return a == b ? 0xFF : 0; });
  }
  ByteVector operator|(ByteVector other) const {
    return Map(other, [](std::uint8_t a, std::uint8_t b) { return a | b; });
  }
  ByteVector operator&(ByteVector other) const {
    return Map(other, [](std::uint8_t a, std::uint8_t b) { return a & b; });
  }
  ByteVector operator^(ByteVector other) const {
    return Map(other, [](std::uint8_t a, std::uint8_t b) { return a ^ b; });
  }
  ByteVector Between(std::uint8_t low, std::uint8_t high) const {
    return Map(*this,
               [=](std::uint8_t a, std::uint8_t) { return a >= low && a <= high ? 0xFF : 0; });
  }

  std::uint32_t Mask() const {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < kSize; ++i) mask |= static_cast<std::uint32_t>(b_[i] >> 7) << i;
    return mask;
  }

 private:
  template <typename Op>
  ByteVector Map(ByteVector other, Op op) const {
    ByteVector x;
    for (std::size_t i = 0; i < kSize; ++i)
      x.b_[i] = static_cast<std::uint8_t>(op(b_[i], other.b_[i]));
    return x;
  }
  std::uint8_t b_[kSize];
};

#endif

}  // namespace skarvel
