// How far the scan is, as a progress display shows it.
// Part of the scanner: included by engine/scanner.cc alone.
#pragma once

#include "engine/html/scanner_class.h"

namespace skarvel::html {

// The progress value is floor(S * pos / L), S being kProgressSteps, where
// pos counts from 1 the position reached in the text being compacted and L
// is its length. Rather than divide at every position, keep the value the
// next step needs: it is reached when the deficit next * (L - pos) -
// (S - next) * pos falls to 0 or below. Each byte the scan takes in lowers
// the deficit by S at most, so no step can come before read_ passes the
// checkpoint.
template <bool kBest>
inline std::int64_t Scanner<kBest>::StepDeficit() const {
  const auto scan_pos = static_cast<std::int64_t>(write_ + kProgressPad + 1);
  const auto rest = static_cast<std::int64_t>(total_ - read_ - 1);
  return progress_.next_step * rest - (kProgressSteps - progress_.next_step) * scan_pos;
}

template <bool kBest>
inline void Scanner<kBest>::Housekeeping() {
  std::int64_t deficit = StepDeficit();
  if (deficit <= 0) {
    const auto scan_pos = static_cast<std::int64_t>(write_ + kProgressPad + 1);
    const auto length = static_cast<std::int64_t>(write_ + total_ - read_ + kProgressPad);
    progress_.next_step = kProgressSteps * scan_pos / length + 1;
    ++progress_.blocks;
    display_.DrawBlock(progress_.blocks);
    deficit = StepDeficit();
  }
  const auto safe =
      static_cast<std::size_t>(std::max<std::int64_t>(deficit - 1, 0) / kProgressSteps);
  progress_.checkpoint = std::min(read_ + safe, end_ - 1);
}

}  // namespace skarvel::html
