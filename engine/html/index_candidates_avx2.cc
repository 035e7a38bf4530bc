// The candidate kernel for processors with AVX2. This file alone is
// compiled for AVX2, and holds nothing another file could share: its vector
// type and the kernel's instance are its own, and it uses no library code.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/html/index_candidates.h"
#include "engine/html/index_candidates_kernel.h"

namespace skarvel::html {
namespace {

class Avx2Vector {
 public:
  static constexpr std::size_t kSize = 32;

  static Avx2Vector Load(const std::uint8_t* from) {
    return Avx2Vector(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
  }
  static Avx2Vector Splat(std::uint8_t c) {
    return Avx2Vector(_mm256_set1_epi8(static_cast<char>(c)));
  }
  Avx2Vector operator==(Avx2Vector other) const {
    return Avx2Vector(_mm256_cmpeq_epi8(v_, other.v_));
  }
  Avx2Vector operator|(Avx2Vector other) const { return Avx2Vector(_mm256_or_si256(v_, other.v_)); }
  Avx2Vector operator&(Avx2Vector other) const {
    return Avx2Vector(_mm256_and_si256(v_, other.v_));
  }
  std::uint32_t Mask() const { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v_)); }

 private:
  explicit Avx2Vector(__m256i v) : v_(v) {}
  __m256i v_;
};

}  // namespace

void MarkCandidatesAvx2(const std::uint8_t* bytes, std::size_t blocks, std::uint64_t* out) {
  index_internal::MarkCandidates<Avx2Vector>(bytes, blocks, out);
}

}  // namespace skarvel::html
