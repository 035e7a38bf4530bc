// The command-line front end: options, the files they name, and one run over
// them, in parallel where asked.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "engine/file_system.h"
#include "engine/progress.h"
#include "front_end/texts.h"

namespace skarvel {

// Where the command line's input and output go.
struct CommandLineOutput {
  std::function<void(std::string_view)> print;  // help and version text
  std::function<void(std::string_view)> error;  // one line, without its end
  // Compacted pages to standard output, byte for byte; a failure gives the
  // system's reason.
  std::function<Status(std::string_view)> write;
  // All of standard input.
  std::function<Status(std::string*)> read_input;
  bool input_is_terminal = true;
  Language language = Language::kEnglish;  // of messages, reports and help
  HelpLayout help_layout = HelpLayout::kTerminal;
  // Makes the system's reasons for failures English from then on, for the
  // --json report; called before any file is touched. May be empty.
  std::function<void()> english_system_reasons = nullptr;
  unsigned cores = 1;
  // How many files the process may hold open at once; 0: no known limit.
  std::size_t open_files = 0;
};

// `args` are the arguments without the program's own name. `display` shows
// the progress of one file, or of a run over many. Returns the exit status.
int RunCommandLine(const std::vector<std::string>& args, FileSystem& file_system,
                   ProgressDisplay& display, const CommandLineOutput& output);

}  // namespace skarvel
