// A ten-block progress bar on a terminal, drawn only once a run takes long enough to notice.
#pragma once

#include <chrono>
#include <cstdio>

#include "engine/progress.h"

namespace skarvel {

class ConsoleProgress final : public ProgressDisplay {
 public:
  explicit ConsoleProgress(std::FILE* terminal) : terminal_(terminal) {}

  void Show() override;
  void DrawBlock(int block) override;
  void Hide() override;
  void PumpEvents() override;

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kQuietTime = std::chrono::milliseconds(300);

  void Draw();

  std::FILE* terminal_;
  Clock::time_point shown_at_;
  int blocks_ = 0;
  bool drawn_ = false;
};

}  // namespace skarvel
