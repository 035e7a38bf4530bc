// The Windows program: command-line mode when it is given arguments, the
// main window otherwise.
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "front_end/exit_codes.h"
#include "front_end/texts.h"
#include "platform/wide.h"
#include "platform/windows_file_system.h"
#include "ui/main_window.h"
#include "ui/progress_window.h"

namespace skarvel {
namespace {

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(argv[i]));
  ::LocalFree(argv);
  return args;
}

// Where command-line mode's texts go: the console the program was started
// from, or the handle the caller gave it; message boxes when there is neither.
class CommandLineTexts {
 public:
  CommandLineTexts() : attached_(::AttachConsole(ATTACH_PARENT_PROCESS) != 0) {}

  ~CommandLineTexts() {
    if (!errors_.empty()) Box(errors_, MB_ICONERROR);
    if (!prints_.empty()) Box(prints_, MB_ICONINFORMATION);
  }

  // Whether what is printed goes into a message box, with no console or file to take it.
  bool PrintsToABox() const {
    return !attached_ && !IsFileOrPipe(::GetStdHandle(STD_OUTPUT_HANDLE));
  }

  void Print(std::string_view text) {
    if (!Write(STD_OUTPUT_HANDLE, std::string(text))) prints_ += text;
  }

  void Error(std::string_view line) {
    if (Write(STD_ERROR_HANDLE, std::string(line) + "\r\n")) return;
    // A box has the program's name in its caption already.
    const std::string prefix = std::string(texts::kProgramName) + ": ";
    if (line.substr(0, prefix.size()) == prefix) line.remove_prefix(prefix.size());
    if (!errors_.empty()) errors_ += "\n";
    errors_ += line;
  }

 private:
  static bool IsFileOrPipe(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           !::GetConsoleMode(handle, &mode) && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
  }

  bool Write(DWORD which, const std::string& text) {
    HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    if (IsFileOrPipe(handle)) {
      DWORD written = 0;
      return ::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    if (!attached_) return false;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
      if (console_ == INVALID_HANDLE_VALUE) {
        console_ = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
      }
      handle = console_;
    }
    const std::wstring wide = WideFromUtf8(text);
    DWORD written = 0;
    return ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }

  static void Box(const std::string& text, UINT icon) {
    ::MessageBoxW(nullptr, WideFromUtf8(text).c_str(), WideFromUtf8(texts::kAppTitle).c_str(),
                  MB_OK | icon | MB_SETFOREGROUND);
  }

  bool attached_;
  HANDLE console_ = INVALID_HANDLE_VALUE;
  std::string errors_;
  std::string prints_;
};

// Compacted pages go to standard output as they are, byte for byte.
Status WriteStandardOutput(std::string_view data) {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) {
    return {Failure::kCannotWrite, "-", SystemErrorText(ERROR_INVALID_HANDLE)};
  }
  while (!data.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1 << 20));
    if (!::WriteFile(output, data.data(), chunk, &written, nullptr)) {
      return {Failure::kCannotWrite, "-", SystemErrorText(::GetLastError())};
    }
    data.remove_prefix(written);
  }
  return {};
}

Status ReadStandardInput(std::string* page) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    return {Failure::kCannotRead, "-", SystemErrorText(ERROR_INVALID_HANDLE)};
  }
  char buffer[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(input, buffer, sizeof buffer, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE) return {};  // the writer is done
      return {Failure::kCannotRead, "-", SystemErrorText(error)};
    }
    if (got == 0) return {};
    page->append(buffer, got);
  }
}

// A program started from a window has no input worth reading, as a console has none.
bool InputIsTerminal() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  return input == nullptr || input == INVALID_HANDLE_VALUE ||
         ::GetFileType(input) == FILE_TYPE_CHAR || ::GetFileType(input) == FILE_TYPE_UNKNOWN;
}

// Ctrl+C, Ctrl+Break or the console closing: the program ends, once a
// change to the user's files in flight is complete. The replacements not
// yet in place go with the process, as they are marked to.
BOOL WINAPI OnConsoleStop(DWORD) {
  ProcessStopGate().Stop();
  ::ExitProcess(kExitFileFailed);
  return TRUE;
}

int RunCommandLineMode(HINSTANCE instance, const std::vector<std::string>& args) {
  ::SetConsoleCtrlHandler(OnConsoleStop, TRUE);
  WindowsFileSystem file_system;
  ProgressWindow progress(instance);
  CommandLineTexts texts;
  const CommandLineOutput output{
      .print = [&](std::string_view text) { texts.Print(text); },
      .error = [&](std::string_view line) { texts.Error(line); },
      .write = WriteStandardOutput,
      .read_input = ReadStandardInput,
      .input_is_terminal = InputIsTerminal(),
      .language = Language::kRussian,
      .help_layout = texts.PrintsToABox() ? HelpLayout::kMessageBox : HelpLayout::kTerminal,
      .cores = std::max(1u, std::thread::hardware_concurrency()),
  };
  // The run goes on a thread of its own, while this one draws its progress.
  int exit_code = kExitSuccess;
  std::thread run([&] {
    exit_code = RunCommandLine(args, file_system, progress, output);
    progress.Quit(exit_code);
  });
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  run.join();
  return exit_code;
}

}  // namespace
}  // namespace skarvel

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const std::vector<std::string> args = skarvel::CommandLineArguments();
  if (!args.empty()) return skarvel::RunCommandLineMode(instance, args);
  skarvel::MainWindow window(instance);
  return window.Run();
}
