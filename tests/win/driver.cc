// Drives skarvel.exe from the Windows side for the tests under Wine.
//
//   driver run CMDFILE              starts the command line held in CMDFILE
//                                   (UTF-8, exactly as given) and exits with
//                                   its exit status; message boxes it shows
//                                   are printed as "box: <caption>: <text>"
//                                   and closed
//   driver run-alone CMDFILE        the same, with no console to inherit
//   driver progress CMDFILE BMP     starts the command line with the pointer
//                                   at (300, 200) and checks the progress
//                                   window while it runs; BMP gets its picture
//
// Each check prints "ok: ..." or "FAIL: ..."; the exit status of the checks
// is 0 when all passed.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/wide_win.h"

namespace {

int failures = 0;

void Check(bool passed, const std::string& what) {
  std::printf("%s: %s\n", passed ? "ok" : "FAIL", what.c_str());
  std::fflush(stdout);
  if (!passed) ++failures;
}

std::wstring ReadCommandLine(const wchar_t* file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string line = text.str();
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return skarvel::WideFromUtf8(line);
}

PROCESS_INFORMATION Start(std::wstring command_line, bool alone = false) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (alone) startup.dwFlags = STARTF_USESTDHANDLES;  // and no handles at all
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    std::printf("cannot start: error %lu\n", ::GetLastError());
    std::exit(99);
  }
  return process;
}

struct FoundWindow {
  DWORD process;
  const wchar_t* class_name;
  HWND window;
};

HWND FindProcessWindow(DWORD process, const wchar_t* class_name) {
  FoundWindow found{process, class_name, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* found = reinterpret_cast<FoundWindow*>(param);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = {};
        ::GetClassNameW(window, name, 64);
        if (owner == found->process && std::wstring(name) == found->class_name) {
          found->window = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.window;
}

std::string WindowText(HWND window) {
  wchar_t text[2048] = {};
  ::GetWindowTextW(window, text, 2048);
  return skarvel::Utf8FromWide(text);
}

// The text of a message box: its static control that holds the message.
std::string BoxText(HWND box) {
  std::string text;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM param) -> BOOL {
        wchar_t name[64] = {};
        ::GetClassNameW(child, name, 64);
        const std::string text = WindowText(child);
        if (std::wstring(name) == L"Static" && !text.empty()) {
          *reinterpret_cast<std::string*>(param) = text;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

// Waits for the process, closing its message boxes; returns its exit status.
DWORD WaitClosingBoxes(const PROCESS_INFORMATION& process) {
  for (int waited = 0; waited < 120000; waited += 50) {
    if (::WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
    if (HWND box = FindProcessWindow(process.dwProcessId, L"#32770")) {
      if (::IsWindowVisible(box)) {
        ::Sleep(100);
        std::printf("box: %s: %s\n", WindowText(box).c_str(), BoxText(box).c_str());
        std::fflush(stdout);
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
      }
    }
  }
  DWORD status = 999;
  ::GetExitCodeProcess(process.hProcess, &status);
  return status;
}

int Run(const wchar_t* file, bool alone) {
  if (alone) ::FreeConsole();
  const PROCESS_INFORMATION process = Start(ReadCommandLine(file), alone);
  return static_cast<int>(WaitClosingBoxes(process));
}

// Writes the window's picture as a 24-bit BMP file.
void SaveBitmap(HWND window, const wchar_t* path) {
  RECT rect;
  ::GetWindowRect(window, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const HDC screen = ::GetDC(nullptr);
  const HDC memory = ::CreateCompatibleDC(screen);
  const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  ::SelectObject(memory, old);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  const int stride = (width * 3 + 3) & ~3;
  std::vector<char> pixels(static_cast<std::size_t>(stride) * height);
  ::GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header),
              DIB_RGB_COLORS);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

// How many blocks the window shows: block k is dark at its middle, (20k, 25).
int BlocksShown(HWND window) {
  RECT rect;
  ::GetWindowRect(window, &rect);
  const HDC screen = ::GetDC(nullptr);
  int blocks = 0;
  for (int k = 1; k <= 10; ++k) {
    const COLORREF colour = ::GetPixel(screen, rect.left + 20 * k, rect.top + 25);
    if (colour != CLR_INVALID && GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 150) {
      blocks = k;
    }
  }
  ::ReleaseDC(nullptr, screen);
  return blocks;
}

int Progress(const wchar_t* file, const wchar_t* bitmap) {
  ::SetCursorPos(300, 200);
  const PROCESS_INFORMATION process = Start(ReadCommandLine(file));
  HWND window = nullptr;
  bool checked = false, saved = false, rose = false;
  // What the screen shows before the window first paints may be stale, so
  // what counts is a rise after a lower count.
  int lowest = 99, most_blocks = 0;
  while (::WaitForSingleObject(process.hProcess, 2) == WAIT_TIMEOUT) {
    if (!window) window = FindProcessWindow(process.dwProcessId, L"frmMAin");
    if (!window || !::IsWindowVisible(window)) continue;
    const int blocks = BlocksShown(window);
    rose = rose || blocks > lowest;
    lowest = std::min(lowest, blocks);
    most_blocks = std::max(most_blocks, blocks);
    if (!checked) {
      checked = true;
      const LONG style = ::GetWindowLongW(window, GWL_STYLE);
      const LONG ex_style = ::GetWindowLongW(window, GWL_EXSTYLE);
      Check((style & WS_CAPTION) == 0, "the progress window has no title bar");
      Check((style & (WS_BORDER | WS_THICKFRAME | WS_DLGFRAME)) == 0 &&
                (ex_style & (WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME)) == 0,
            "the progress window has no border");
      Check((ex_style & WS_EX_TOOLWINDOW) != 0 && (ex_style & WS_EX_APPWINDOW) == 0,
            "the progress window is a tool window, not in the taskbar");
      RECT client;
      ::GetClientRect(window, &client);
      Check(client.right == 220 && client.bottom == 50,
            "client area is 220 x 50: " + std::to_string(client.right) + " x " +
                std::to_string(client.bottom));
      RECT rect;
      ::GetWindowRect(window, &rect);
      Check(rect.left == 315 && rect.top == 225, "placed at the pointer plus (15, 25): " +
                                                     std::to_string(rect.left) + ", " +
                                                     std::to_string(rect.top));
    }
    if (!saved && rose && blocks >= 4) {
      SaveBitmap(window, bitmap);
      saved = true;
    }
  }
  Check(window != nullptr, "the progress window was shown during the run");
  Check(rose, "blocks appeared as the run went on: from " + std::to_string(lowest) + " to " +
                  std::to_string(most_blocks));
  Check(saved, "a picture with blocks was taken");
  DWORD status = 999;
  ::GetExitCodeProcess(process.hProcess, &status);
  Check(status == 0, "the run succeeded");
  const HWND left = FindProcessWindow(process.dwProcessId, L"frmMAin");
  Check(left == nullptr || !::IsWindowVisible(left), "no progress window is left on screen");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if ((mode == L"run" || mode == L"run-alone") && argc == 3) return Run(argv[2], mode != L"run");
  if (mode == L"progress" && argc == 4) return Progress(argv[2], argv[3]);
  std::printf("usage: driver run|run-alone CMDFILE | progress CMDFILE BMP\n");
  return 2;
}
