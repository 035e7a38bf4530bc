/*
 * Marks, for each 64-byte block, the bytes where a candidate pattern may begin. The plain kernel
 * folds case byte by byte, and the SSE2 kernel instantiates the shared template.
 * RunnableCandidateKernels lists those that the build holds and the processor runs, and
 * FastestCandidateKernel picks the last of them once.
 */
#include "engine/html/index_candidates.h"

#include "engine/common/byte_vector.h"
#include "engine/html/index_candidates_kernel.h"

namespace skarvel::html {
namespace {

std::uint8_t Folded(std::uint8_t c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

}  // namespace

void MarkCandidatesPlain(const std::uint8_t* bytes, std::size_t blocks, std::uint64_t* out) {
  for (std::size_t b = 0; b < blocks; ++b) {
    std::uint64_t marks = 0;
    for (std::size_t i = 0; i < kCandidateBlock; ++i) {
      const std::uint8_t* at = bytes + b * kCandidateBlock + i;
      // The "<" itself is compared unfolded, and only the letters after it are folded. "<LI" at
      // byte 5 of a block sets bit 5, as does "Id".
      const std::uint8_t c = Folded(at[0]), next = Folded(at[1]), after = Folded(at[2]);
      const bool tag =
          at[0] == '<' && ((next == 's' && after == 't') || (next == 'l' && after == 'i') ||
                           (next == 'b' && after == 'a'));
      const bool word = (c == 'd' && next == 'd') || (c == 'y' && next == 'l') ||
                        (c == 'c' && next == 'l' && after == 'a') || (c == 'i' && next == 'd');
      if (tag || word) marks |= std::uint64_t{1} << i;
    }
    out[b] = marks;
  }
}

void MarkCandidatesSse2(const std::uint8_t* bytes, std::size_t blocks, std::uint64_t* out) {
  index_internal::MarkCandidates<ByteVector>(bytes, blocks, out);
}

CandidateKernels RunnableCandidateKernels() {
  // The plain kernel is always present, so count is at least 1.
  CandidateKernels runnable{{MarkCandidatesPlain}, 1};
#if defined(SKARVEL_SSE2) && !defined(SKARVEL_PORTABLE)
  runnable.kernels[runnable.count++] = MarkCandidatesSse2;
#endif
#if defined(SKARVEL_AVX2_KERNELS) && !defined(SKARVEL_PORTABLE)
  // This fills in the processor data that __builtin_cpu_supports reads.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) runnable.kernels[runnable.count++] = MarkCandidatesAvx2;
#endif
  return runnable;
}

CandidateKernel FastestCandidateKernel() {
  // Asked once: the processor does not change under a running program.
  static const CandidateKernel fastest = [] {
    const CandidateKernels runnable = RunnableCandidateKernels();
    // Plain, then SSE2, then AVX2 are appended in that order, so the last entry is the fastest one
    // available.
    return runnable.kernels[runnable.count - 1];
  }();
  return fastest;
}

}  // namespace skarvel::html
