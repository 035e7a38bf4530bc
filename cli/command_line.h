// Command-line mode: compacts each file named on the command line in turn.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_system.h"
#include "engine/progress.h"

namespace skarvel {

struct CommandLineOutput {
  std::function<void(std::string_view)> print;  // help and version text
  std::function<void(std::string_view)> error;  // one line, without its end
};

// `args` are the arguments without the program's own name. Returns the exit status.
int RunCommandLine(const std::vector<std::string>& args, FileSystem& file_system,
                   ProgressDisplay& display, const CommandLineOutput& output);

}  // namespace skarvel
