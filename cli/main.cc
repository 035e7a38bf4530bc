// The command-line program for POSIX systems.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_progress.h"
#include "platform/posix_file_system.h"
#include "platform/posix_interrupts.h"

int main(int argc, char** argv) {
  skarvel::TempFiles temp_files;
  const skarvel::InterruptCleanup cleanup(temp_files);
  std::setlocale(LC_ALL, "");  // system error texts in the user's language
  const std::vector<std::string> args(argv + 1, argv + argc);

  skarvel::PosixFileSystem file_system(temp_files);
  skarvel::ConsoleProgress bar(stderr);
  skarvel::NoProgress quiet;
  skarvel::ProgressDisplay& display =
      ::isatty(STDERR_FILENO) ? static_cast<skarvel::ProgressDisplay&>(bar) : quiet;

  const skarvel::CommandLineOutput output{
      [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); },
      [](std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); },
  };
  return skarvel::RunCommandLine(args, file_system, display, output);
}
