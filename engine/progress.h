// The seam between the engine and whatever shows a run's progress.
#pragma once

#include <cstdint>

namespace skarvel {

// A run calls Show before the file is read, DrawBlock each time the scan's
// progress value changes (block is 1 for the first call of the run, and at
// most 10), and Hide when the run is over, whether it succeeded or not. The
// calls come from the thread that runs the compaction, which need not be the
// one that shows them; they only say how far the run is, and return at once.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  virtual void Show() = 0;
  virtual void DrawBlock(int block) = 0;
  virtual void Hide() = 0;
  // Over a run of many files: how many of them are done, and their bytes.
  virtual void ShowCounts(std::uint64_t /*files_done*/, std::uint64_t /*files*/,
                          std::uint64_t /*bytes_done*/) {}
};

class NoProgress final : public ProgressDisplay {
 public:
  void Show() override {}
  void DrawBlock(int) override {}
  void Hide() override {}
};

}  // namespace skarvel
