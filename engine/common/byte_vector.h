// Sixteen bytes compared at once: SSE2 where the compiler has it, plain
// loops otherwise. The scan's kernels are written once over such a type;
// ByteVector is the one the scan uses. The plain form is always there, so
// that tests can hold the two against each other, and an engine built with
// SKARVEL_PORTABLE uses it throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define SKARVEL_SSE2 1
#endif

namespace skarvel {

#ifdef SKARVEL_SSE2

class Sse2Vector {
 public:
  static constexpr std::size_t kSize = 16;
  // A Mask with every lane's bit set.
  static constexpr std::uint32_t kAllLanes = (std::uint64_t{1} << kSize) - 1;

  static Sse2Vector Load(const std::uint8_t* from) {
    return Sse2Vector(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
  }
  static Sse2Vector Splat(std::uint8_t c) {
    return Sse2Vector(_mm_set1_epi8(static_cast<char>(c)));
  }

  void Store(std::uint8_t* to) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v_); }

  // Each byte all ones where the two are equal, zero elsewhere.
  Sse2Vector operator==(Sse2Vector other) const { return Sse2Vector(_mm_cmpeq_epi8(v_, other.v_)); }
  Sse2Vector operator|(Sse2Vector other) const { return Sse2Vector(_mm_or_si128(v_, other.v_)); }
  Sse2Vector operator&(Sse2Vector other) const { return Sse2Vector(_mm_and_si128(v_, other.v_)); }
  Sse2Vector operator^(Sse2Vector other) const { return Sse2Vector(_mm_xor_si128(v_, other.v_)); }

  // Each byte all ones where it lies from `low` to `high`, both included.
  Sse2Vector Between(std::uint8_t low, std::uint8_t high) const {
    const __m128i shifted = _mm_sub_epi8(v_, _mm_set1_epi8(static_cast<char>(low)));
    const __m128i span = _mm_set1_epi8(static_cast<char>(high - low));
    return Sse2Vector(_mm_cmpeq_epi8(_mm_min_epu8(shifted, span), shifted));
  }

  // Bit i set where byte i is set.
  std::uint32_t Mask() const { return static_cast<std::uint32_t>(_mm_movemask_epi8(v_)); }

 private:
  explicit Sse2Vector(__m128i v) : v_(v) {}
  __m128i v_;
};

#endif

class ScalarVector {
 public:
  static constexpr std::size_t kSize = 16;
  // A Mask with every lane's bit set.
  static constexpr std::uint32_t kAllLanes = (std::uint64_t{1} << kSize) - 1;

  static ScalarVector Load(const std::uint8_t* from) {
    ScalarVector x;
    std::memcpy(x.b_, from, kSize);
    return x;
  }
  static ScalarVector Splat(std::uint8_t c) {
    ScalarVector x;
    std::memset(x.b_, c, kSize);
    return x;
  }

  void Store(std::uint8_t* to) const { std::memcpy(to, b_, kSize); }

  ScalarVector operator==(ScalarVector other) const {
    return Map(other, [](std::uint8_t a, std::uint8_t b) { return a == b ? 0xFF : 0; });
  }
  ScalarVector operator|(ScalarVector other) const {
    return Map(other, [](std::uint8_t a, std::uint8_t b) { return a | b; });
  }
  ScalarVector operator&(ScalarVector other) const {
    return Map(other, [](std::uint8_t a, std::uint8_t b) { return a & b; });
  }
  ScalarVector operator^(ScalarVector other) const {
    return Map(other, [](std::uint8_t a, std::uint8_t b) { return a ^ b; });
  }
  ScalarVector Between(std::uint8_t low, std::uint8_t high) const {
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
  ScalarVector Map(ScalarVector other, Op op) const {
    ScalarVector x;
    for (std::size_t i = 0; i < kSize; ++i)
      x.b_[i] = static_cast<std::uint8_t>(op(b_[i], other.b_[i]));
    return x;
  }
  std::uint8_t b_[kSize];
};

#if defined(SKARVEL_SSE2) && !defined(SKARVEL_PORTABLE)
using ByteVector = Sse2Vector;
#else
using ByteVector = ScalarVector;
#endif

}  // namespace skarvel
