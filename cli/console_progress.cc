/*
 * Show restarts the timer and blanks the bar's state. DrawBlock and ShowCounts redraw at once when
 * the bar is already on screen; otherwise the bar first appears once 300 ms have passed since
 * Show.
 */
#include "cli/console_progress.h"

#include "front_end/texts.h"

#include <string>

namespace skarvel {

void ConsoleProgress::Show() {
  shown_at_ = Clock::now();
  blocks_ = 0;
  counts_.clear();
  drawn_ = false;
}

void ConsoleProgress::ShowCounts(std::uint64_t files_done, std::uint64_t files,
                                 std::uint64_t bytes_done) {
  // The leading space separates the counts from the closing bracket.
  std::string counts(1, ' ');
  counts += texts_.ProgressCounts(files_done, files, bytes_done);
  if (counts != counts_) {
    counts_ = std::move(counts);
    if (drawn_) Draw();
  }
  DrawWhenDue();
}

void ConsoleProgress::Clear() {
  Hide();
}

void ConsoleProgress::DrawBlock(int block) {
  blocks_ = block;
  if (drawn_) Draw();
  DrawWhenDue();
}

void ConsoleProgress::DrawWhenDue() {
  if (!drawn_ && Clock::now() - shown_at_ >= kQuietTime) Draw();
}

void ConsoleProgress::Hide() {
  if (!drawn_) return;
  std::fputs("\r\x1b[K", terminal_);  // back to the start, and the line cleared
  std::fflush(terminal_);
  drawn_ = false;
}

void ConsoleProgress::Draw() {
  std::string bar = "\r[";
  // A block of 3 gives three filled cells and seven blank ones.
  for (int i = 1; i <= 10; ++i) bar += i <= blocks_ ? "█" : " ";
  bar += "]" + counts_;
  std::fputs(bar.c_str(), terminal_);
  std::fflush(terminal_);
  drawn_ = true;
}

}  // namespace skarvel
