// A ten-block progress bar on a terminal, drawn only once a run takes long
// enough to notice; over many files it also counts the files and megabytes done.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/progress.h"
#include "front_end/texts.h"

namespace skarvel {

class ConsoleProgress final : public ProgressDisplay {
 public:
  ConsoleProgress(std::FILE* terminal, Texts texts) : terminal_(terminal), texts_(texts) {}

  void Show() override;
  void DrawBlock(int block) override;
  void Hide() override;
  void ShowCounts(std::uint64_t files_done, std::uint64_t files, std::uint64_t bytes_done) override;

  // Takes the bar off the line, so that a message can be written there; it
  // comes back at the next change.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kQuietTime = std::chrono::milliseconds(300);

  void Draw();
  // Draws the bar once the run has taken long enough to notice.
  void DrawWhenDue();

  std::FILE* terminal_;
  Texts texts_;
  Clock::time_point shown_at_;
  int blocks_ = 0;
  std::string counts_;
  bool drawn_ = false;
};

}  // namespace skarvel
