// The command-line program for POSIX systems.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_progress.h"
#include "cli/language.h"
#include "front_end/exit_codes.h"
#include "front_end/texts.h"
#include "platform/posix_file_system.h"
#include "platform/posix_interrupts.h"

namespace {

// Standard input, output and error, where closed (as cron and daemons may
// start a program), are opened on /dev/null: otherwise the first files this
// program opens would take their numbers, and its messages would be written
// into pages.
void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one. Without /dev/null, nothing is safe to open.
    if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) {
      ::_exit(skarvel::kExitFileFailed);
    }
  }
}

// A run over many files holds hundreds of them open while their replacements
// wait for one sync; the soft limit on open files may be lower than that.
void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

skarvel::Status ReadStandardInput(std::string* page) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) return {};
    if (got < 0) {
      if (errno == EINTR) continue;
      return {skarvel::Failure::kCannotRead, "-", std::strerror(errno)};
    }
    page->append(buffer, static_cast<std::size_t>(got));
  }
}

skarvel::Status WriteStandardOutput(std::string_view data) {
  if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() || std::fflush(stdout) != 0) {
    return {skarvel::Failure::kCannotWrite, "-", std::strerror(errno)};
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  RaiseOpenFileLimit();
  std::setlocale(LC_ALL, "");  // system error texts in the user's language
  const skarvel::Texts texts(skarvel::ChooseLanguage(
      [](const char* name) -> const char* { return std::getenv(name); }, ::nl_langinfo(CODESET)));
  // Shared with the thread that removes them on a signal, which may come
  // while main's own objects are going.
  const auto temp_files = std::make_shared<skarvel::TempFiles>();
  try {
    skarvel::InterruptCleanup::Start(temp_files);
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "%s: %s\n", skarvel::texts::kProgramName.data(),
                 texts.NoThreads(error.code().message()).c_str());
    return skarvel::kExitFileFailed;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);

  skarvel::PosixFileSystem file_system(*temp_files);
  skarvel::ConsoleProgress bar(stderr, texts);
  skarvel::NoProgress quiet;
  skarvel::ProgressDisplay& display =
      ::isatty(STDERR_FILENO) ? static_cast<skarvel::ProgressDisplay&>(bar) : quiet;

  rlimit descriptors{};
  const std::size_t open_files =
      ::getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY
          ? static_cast<std::size_t>(descriptors.rlim_cur)
          : 0;
  const skarvel::CommandLineOutput output{
      .print = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); },
      .error =
          [&bar](std::string_view line) {
            bar.Clear();
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
          },
      .write = WriteStandardOutput,
      .read_input = ReadStandardInput,
      .input_is_terminal = ::isatty(STDIN_FILENO) != 0,
      .language = texts.language(),
      .english_system_reasons = [] { std::setlocale(LC_MESSAGES, "C"); },
      .cores = std::max(1u, std::thread::hardware_concurrency()),
      .open_files = open_files,
  };
  return skarvel::RunCommandLine(args, file_system, display, output);
}
