#include "cli/console_progress.h"

#include <string>

namespace skarvel {

void ConsoleProgress::Show() {
  shown_at_ = Clock::now();
  blocks_ = 0;
  drawn_ = false;
}

void ConsoleProgress::DrawBlock(int block) {
  blocks_ = block;
  if (drawn_) Draw();
}

void ConsoleProgress::PumpEvents() {
  if (!drawn_ && Clock::now() - shown_at_ >= kQuietTime) Draw();
}

void ConsoleProgress::Hide() {
  if (!drawn_) return;
  std::fputs("\r            \r", terminal_);
  std::fflush(terminal_);
  drawn_ = false;
}

void ConsoleProgress::Draw() {
  std::string bar = "\r[";
  for (int i = 1; i <= 10; ++i) bar += i <= blocks_ ? "█" : " ";
  bar += "]";
  std::fputs(bar.c_str(), terminal_);
  std::fflush(terminal_);
  drawn_ = true;
}

}  // namespace skarvel
