// The command-line program for POSIX systems.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_progress.h"
#include "platform/posix_file_system.h"
#include "platform/posix_interrupts.h"

namespace {

bool ReadStandardInput(std::string* page) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    page->append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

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
      .print = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); },
      .error =
          [&bar](std::string_view line) {
            bar.Clear();
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
          },
      .write =
          [](std::string_view data) {
            return std::fwrite(data.data(), 1, data.size(), stdout) == data.size() &&
                   std::fflush(stdout) == 0;
          },
      .read_input = ReadStandardInput,
      .input_is_terminal = ::isatty(STDIN_FILENO) != 0,
      .cores = std::max(1u, std::thread::hardware_concurrency()),
  };
  return skarvel::RunCommandLine(args, file_system, display, output);
}
