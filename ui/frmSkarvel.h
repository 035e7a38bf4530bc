// The main window, and the start-up that decides between command-line mode
// and window mode.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace skarvel {

class frmSkarvel {
 public:
  explicit frmSkarvel(HINSTANCE instance) : instance_(instance) {}

  // Runs the program and returns its exit status.
  int Form_Load();

 private:
  int RunCommandLineMode(const std::vector<std::string>& args);
  int RunWindowMode();

  HINSTANCE instance_;
};

}  // namespace skarvel
