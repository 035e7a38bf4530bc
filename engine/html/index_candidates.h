// Where the page index looks closer: a "<" before "st", "li" or "ba", and
// "dd", "yl", "cla" and "id" in any case, marked a 64-byte block at a time.
// Such bytes are rare in most text, so the index reads the page by these
// masks and looks at the bytes themselves only where a bit is set. Three
// kernels (plain, SSE2, and AVX2 where the processor has it) mark alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace skarvel::html {

inline constexpr std::size_t kCandidateBlock = 64;

// Sets out[i] to the candidates of block i of `blocks` blocks from `bytes`:
// bit j where its byte j may begin one. Reads two bytes past the last block.
using CandidateKernel = void (*)(const std::uint8_t* bytes, std::size_t blocks, std::uint64_t* out);

void MarkCandidatesPlain(const std::uint8_t* bytes, std::size_t blocks, std::uint64_t* out);
void MarkCandidatesSse2(const std::uint8_t* bytes, std::size_t blocks, std::uint64_t* out);
void MarkCandidatesAvx2(const std::uint8_t* bytes, std::size_t blocks, std::uint64_t* out);

// The kernels this build holds and this processor runs, the plain one first
// and the fastest last.
struct CandidateKernels {
  std::array<CandidateKernel, 3> kernels;
  std::size_t count;
};
CandidateKernels RunnableCandidateKernels();
CandidateKernel FastestCandidateKernel();

}  // namespace skarvel::html
