// Drives skarvel.exe from the Windows side for the tests under Wine.
//
//   driver run CMDFILE              starts the command line held in CMDFILE
//                                   (UTF-8, exactly as given) and exits with
//                                   its exit status; message boxes it shows
//                                   are printed as "box: <caption>: <text>"
//                                   and closed
//   driver run-alone CMDFILE [BMP]  the same, with no console to inherit; BMP
//                                   gets the picture of its first box
//   driver progress CMDFILE BMP     starts the command line with the pointer
//                                   at (300, 200) and checks the progress
//                                   window while it runs; BMP gets its picture
//   driver hold FILE CMDFILE        holds FILE open, sharing it with no one,
//                                   while it runs the command line as "run"
//   driver close-progress CMDFILE   starts the command line and closes its
//                                   progress window once it shows; exits with
//                                   the program's exit status
//   driver attributes FILE [SET]    prints FILE's attributes (hidden, system,
//                                   archive, read-only as "hsar", "-" for
//                                   each one not set), after setting those
//                                   given in SET, such as "ha"
//   driver verb KEY PATH            runs the Explorer command registered
//                                   under HKCU\Software\Classes\KEY on PATH
//                                   as Explorer does, with no console, as
//                                   "run-alone" does
//   driver value KEY [NAME]         prints the text value NAME (the default
//                                   value without one) of HKCU\KEY, in UTF-8
//   driver setup-pages SETUP SHOTS  runs the installer SETUP as a user would,
//                                   pressing the first button of each page
//                                   once its picture is in SHOTS
//   driver window EXE DIR SHOTS     starts EXE without arguments and works its
//                                   main window as a user would, on the files
//                                   the test left in DIR; pictures go to SHOTS
//
// Each check prints "ok: ..." or "FAIL: ..."; the exit status of the checks
// is 0 when all passed.
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/wide.h"

namespace {

int failures = 0;

// Every wait is for a condition, bounded generously: a busy machine can take
// seconds to start a program under Wine or to handle one message.
constexpr int kPatience = 60000;  // milliseconds

// Polls `done` every 20 ms until it holds or `bound` milliseconds have passed.
template <typename Condition>
bool WaitUntil(Condition done, int bound = kPatience) {
  for (int waited = 0; waited < bound; waited += 20) {
    if (done()) return true;
    ::Sleep(20);
  }
  return done();
}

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
  if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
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
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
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

void SaveBitmap(HWND window, const wchar_t* path);

// Waits for the process, closing its message boxes, the first of them
// pictured in `picture` where one is named; returns its exit status.
DWORD WaitClosingBoxes(const PROCESS_INFORMATION& process, const std::wstring& picture = L"") {
  bool pictured = picture.empty();
  for (int waited = 0; waited < 120000; waited += 50) {
    if (::WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
    if (HWND box = FindProcessWindow(process.dwProcessId, L"#32770")) {
      if (::IsWindowVisible(box)) {
        WaitUntil([box] { return !BoxText(box).empty(); }, 5000);
        std::printf("box: %s: %s\n", WindowText(box).c_str(), BoxText(box).c_str());
        std::fflush(stdout);
        if (!pictured) {
          SaveBitmap(box, picture.c_str());
          pictured = true;
        }
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
      }
    }
  }
  DWORD status = 999;
  ::GetExitCodeProcess(process.hProcess, &status);
  return status;
}

int Run(const wchar_t* file, bool alone, const wchar_t* picture = L"") {
  if (alone) ::FreeConsole();
  const PROCESS_INFORMATION process = Start(ReadCommandLine(file), alone);
  return static_cast<int>(WaitClosingBoxes(process, picture));
}

void SaveScreenArea(const RECT& rect, const wchar_t* path);

// Writes the window's picture as a 24-bit BMP file.
void SaveBitmap(HWND window, const wchar_t* path) {
  RECT rect;
  ::GetWindowRect(window, &rect);
  SaveScreenArea(rect, path);
}

// Writes what the screen shows in `rect` as a 24-bit BMP file.
void SaveScreenArea(const RECT& rect, const wchar_t* path) {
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

// Moves the pointer to (x, y) and makes sure it stays there. Wine answers
// GetCursorPos from its own record for 100 ms after a move and asks the X
// server after that; a warp the X server did not take (it needs a pointer
// grab, which another client can hold for a moment) shows only then.
bool PlacePointer(int x, int y) {
  const auto there = [x, y] {
    POINT pointer{};
    return ::GetCursorPos(&pointer) && pointer.x == x && pointer.y == y;
  };
  for (int tried = 0; tried < kPatience; tried += 500) {
    ::SetCursorPos(x, y);
    ::Sleep(250);
    if (!there()) continue;
    ::Sleep(250);
    if (there()) return true;
  }
  return false;
}

std::string PointerText() {
  POINT pointer{};
  ::GetCursorPos(&pointer);
  return std::to_string(pointer.x) + ", " + std::to_string(pointer.y);
}

int Progress(const wchar_t* file, const wchar_t* bitmap) {
  if (!PlacePointer(300, 200)) {
    Check(false, "the pointer could be put at 300, 200: it is at " + PointerText());
    return 1;
  }
  const PROCESS_INFORMATION process = Start(ReadCommandLine(file));
  HWND window = nullptr;
  bool checked = false, saved = false, rose = false;
  // What the screen shows before the window first paints may be stale, so
  // what counts is a rise after a lower count.
  int lowest = 99, most_blocks = 0;
  std::set<int> seen;
  while (::WaitForSingleObject(process.hProcess, 2) == WAIT_TIMEOUT) {
    if (!window) window = FindProcessWindow(process.dwProcessId, L"SkarvelProgress");
    if (!window || !::IsWindowVisible(window)) continue;
    const int blocks = BlocksShown(window);
    seen.insert(blocks);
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
      Check(rect.left == 315 && rect.top == 225,
            "placed at the pointer (300, 200) plus (15, 25): " + std::to_string(rect.left) + ", " +
                std::to_string(rect.top) + "; the pointer is now at " + PointerText());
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
  std::string counts;
  for (const int count : seen) counts.append(" ").append(std::to_string(count));
  std::printf("blocks seen:%s\n", counts.c_str());
  DWORD status = 999;
  ::GetExitCodeProcess(process.hProcess, &status);
  Check(status == 0, "the run succeeded");
  const HWND left = FindProcessWindow(process.dwProcessId, L"SkarvelProgress");
  Check(left == nullptr || !::IsWindowVisible(left), "no progress window is left on screen");
  return failures == 0 ? 0 : 1;
}

// ---- The main window.

constexpr int kPathLabel = 101, kPathBox = 102, kBrowse = 103, kOptimize = 104, kExit = 105;

std::wstring Wide(const std::string& text) {
  return skarvel::WideFromUtf8(text);
}
std::string Narrow(const std::wstring& text) {
  return skarvel::Utf8FromWide(text);
}

std::string ControlText(HWND control) {
  wchar_t text[4096] = {};
  ::SendMessageW(control, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
  return Narrow(text);
}

// Waits for a visible window of the class (and caption) and has it painted.
HWND WaitFor(DWORD process, const wchar_t* class_name, const std::string& caption = "") {
  HWND window = nullptr;
  WaitUntil([&] {
    window = FindProcessWindow(process, class_name);
    return window && ::IsWindowVisible(window) &&
           (caption.empty() || WindowText(window) == caption);
  });
  if (!window || !::IsWindowVisible(window)) return nullptr;
  // Returns once the window's thread has painted it and its controls.
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  return window;
}

bool WaitGone(HWND window) {
  return WaitUntil([window] { return !::IsWindow(window) || !::IsWindowVisible(window); });
}

// Waits until the thread of `edit` has handled every message posted to it
// before now: it handles its posted messages in order, so once it has
// handled one more, set here, the earlier ones are done. An edit control's
// text limit, far above any path, is that message.
bool Settle(HWND edit) {
  static LRESULT mark = 1 << 20;
  ++mark;
  ::PostMessageW(edit, EM_SETLIMITTEXT, static_cast<WPARAM>(mark), 0);
  return WaitUntil([edit] {
    DWORD_PTR limit = 0;
    return ::SendMessageTimeoutW(edit, EM_GETLIMITTEXT, 0, 0, SMTO_NORMAL, 1000, &limit) &&
           static_cast<LRESULT>(limit) == mark;
  });
}

HWND VisibleBox(DWORD process) {
  HWND box = FindProcessWindow(process, L"#32770");
  return box && ::IsWindowVisible(box) ? box : nullptr;
}

struct Box {
  std::string caption;
  std::string text;
  HICON icon = nullptr;
};

// Waits for a message box of the process, reads it, pictures it if asked, and closes it.
Box TakeBox(DWORD process, const std::wstring& picture = L"") {
  Box box;
  HWND window = WaitFor(process, L"#32770");
  if (!window) return box;
  box.caption = WindowText(window);
  box.text = BoxText(window);
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM param) -> BOOL {
        if (HICON icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0))) {
          *reinterpret_cast<HICON*>(param) = icon;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&box.icon));
  if (!picture.empty()) SaveBitmap(window, picture.c_str());
  ::PostMessageW(window, WM_COMMAND, IDOK, 0);
  WaitGone(window);
  return box;
}

// Whether, once the window has handled what was posted to it, no message box shows.
bool NoBoxAppears(DWORD process, HWND edit) {
  return Settle(edit) && VisibleBox(process) == nullptr;
}

void CheckRect(HWND main, int id, int left, int top, int width, int height,
               const std::string& text) {
  HWND control = ::GetDlgItem(main, id);
  RECT rect{};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&rect), 2);
  const bool placed = rect.left == left && rect.top == top && rect.right - rect.left == width &&
                      rect.bottom - rect.top == height;
  Check(control && placed && ControlText(control) == text,
        "control \"" + text + "\" at " + std::to_string(rect.left) + "," +
            std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) + "x" +
            std::to_string(rect.bottom - rect.top));
}

// Runs the path box's text through Optimize and waits for the run to end:
// the window is enabled again, or the message box that ends it shows.
void Optimize(DWORD process, HWND main, const std::string& path) {
  HWND box = ::GetDlgItem(main, kPathBox);
  ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(path).c_str()));
  ::PostMessageW(::GetDlgItem(main, kOptimize), BM_CLICK, 0, 0);
  Settle(box);
  WaitUntil([&] { return ::IsWindowEnabled(main) || VisibleBox(process); });
  // A box shown right after the window is enabled again shows by now.
  Settle(box);
}

// Puts a dropped-files block into the process and drops it on the window, as
// a drop from Explorer does.
void DropFile(const PROCESS_INFORMATION& process, HWND main, const std::wstring& path) {
  std::vector<char> block(sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t));
  auto* drop = reinterpret_cast<DROPFILES*>(block.data());
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::copy(path.begin(), path.end(), reinterpret_cast<wchar_t*>(block.data() + sizeof(DROPFILES)));
  void* remote = ::VirtualAllocEx(process.hProcess, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE,
                                  PAGE_READWRITE);
  ::WriteProcessMemory(process.hProcess, remote, block.data(), block.size(), nullptr);
  ::PostMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

int Window(const std::wstring& exe, const std::wstring& dir, const std::wstring& shots) {
  const std::string folder = Narrow(dir) + "\\";
  const std::wstring shot = shots + L"\\";
  const PROCESS_INFORMATION process = Start(L"\"" + exe + L"\"");
  const DWORD id = process.dwProcessId;
  HWND main = WaitFor(id, L"SkarvelMain");
  Check(main != nullptr, "the main window opened");
  if (!main) return 1;

  Check(WindowText(main) == "Skarvel v1.1", "caption \"" + WindowText(main) + "\"");
  const LONG style = ::GetWindowLongW(main, GWL_STYLE);
  Check((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) && (style & WS_MINIMIZEBOX) &&
            !(style & WS_MAXIMIZEBOX) && !(style & WS_THICKFRAME),
        "fixed single border, close and minimize buttons, no maximize button");
  RECT client{};
  ::GetClientRect(main, &client);
  Check(client.right == 313 && client.bottom == 97,
        "client area 313 x 97: " + std::to_string(client.right) + " x " +
            std::to_string(client.bottom));
  RECT outer{};
  ::GetWindowRect(main, &outer);
  const double left = (::GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 3.0;
  const double top = (::GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 3.0;
  Check(std::abs(outer.left - left) <= 1 && std::abs(outer.top - top) <= 1,
        "placed a third of the free space from the left and the top: " +
            std::to_string(outer.left) + ", " + std::to_string(outer.top));
  HICON large = nullptr, small = nullptr;
  Check(::ExtractIconExW(exe.c_str(), 0, &large, &small, 1) == 2 && large && small,
        "the program carries the application icon, large and small");

  CheckRect(main, kPathLabel, 8, 8, 233, 17, "Введите путь к файлу для оптимизации:");
  CheckRect(main, kPathBox, 8, 27, 233, 19, "");
  CheckRect(main, kBrowse, 248, 24, 57, 25, "Обзор");
  CheckRect(main, kOptimize, 8, 64, 113, 25, "Оптимизировать");
  CheckRect(main, kExit, 248, 64, 57, 25, "Выход");

  HWND box = ::GetDlgItem(main, kPathBox);
  HWND order[4];
  order[0] = ::GetNextDlgTabItem(main, box, FALSE);
  for (int i = 1; i < 4; ++i) order[i] = ::GetNextDlgTabItem(main, order[i - 1], FALSE);
  Check(order[0] == ::GetDlgItem(main, kBrowse) && order[1] == ::GetDlgItem(main, kExit) &&
            order[2] == ::GetDlgItem(main, kOptimize) && order[3] == box,
        "tab order: path box, Browse, Exit, Optimize");
  Check(WaitUntil([&] {
          GUITHREADINFO thread{};
          thread.cbSize = sizeof thread;
          return ::GetGUIThreadInfo(process.dwThreadId, &thread) && thread.hwndFocus == box;
        }),
        "the path box has the focus at first");
  SaveBitmap(main, (shot + L"main-window.bmp").c_str());

  for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
    ::PostMessageW(box, WM_KEYDOWN, key, 1);
    ::PostMessageW(box, WM_KEYUP, key, 0xC0000001);
    Check(NoBoxAppears(id, box) && ::IsWindow(main),
          key == VK_RETURN ? "Enter does nothing" : "Esc does nothing");
  }

  ::PostMessageW(::GetDlgItem(main, kOptimize), BM_CLICK, 0, 0);
  Box message = TakeBox(id, shot + L"message-empty.bmp");
  Check(message.caption == "Skarvel 1.1" && message.text == "Не чего не введено!" && message.icon,
        "an empty box: \"" + message.text + "\" in \"" + message.caption + "\"");

  for (const std::string name : {"missing.htm", "folder", "*.htm"}) {
    const std::string path = folder + name;
    Optimize(id, main, path);
    message = TakeBox(id, name == "missing.htm" ? shot + L"message-not-found.bmp" : L"");
    Check(message.caption == "Skarvel 1.1" && message.text == "Файл \"" + path + "\" не найден!" &&
              message.icon,
          "not found: \"" + message.text + "\"");
    Check(ControlText(box) == path, "the box keeps \"" + name + "\"");
  }

  Optimize(id, main, folder + "good.htm");
  Check(NoBoxAppears(id, box) && ControlText(box).empty(),
        "a good path is compacted, the box emptied");
  // What was saved shows in a balloon under the path box, and typing takes it away.
  HWND balloon = FindProcessWindow(id, L"tooltips_class32");
  const std::string saved = balloon ? ControlText(balloon) : "";
  Check(balloon && ::IsWindowVisible(balloon) && saved.rfind("Готово: с ", 0) == 0 &&
            saved.find(" до ") != std::string::npos && saved.find(" байт (-") != std::string::npos,
        "the balloon says what was saved: \"" + saved + "\"");
  if (balloon) {
    RECT area, tip, button, overlap;
    ::GetWindowRect(main, &area);
    ::GetWindowRect(balloon, &tip);
    for (const int id : {kOptimize, kExit, kPathBox}) {
      ::GetWindowRect(::GetDlgItem(main, id), &button);
      Check(!::IntersectRect(&overlap, &tip, &button),
            "the balloon hides no control (" + std::to_string(id) + ")");
    }
    ::UnionRect(&area, &area, &tip);
    SaveScreenArea(area, (shot + L"saved-balloon.bmp").c_str());
  }
  ::SendMessageW(box, WM_CHAR, L'x', 0);
  Check(balloon && !::IsWindowVisible(balloon), "typing in the box takes the balloon away");
  ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  HWND progress = FindProcessWindow(id, L"SkarvelProgress");
  Check(progress != nullptr && !::IsWindowVisible(progress),
        "the progress window is hidden after the run");

  Optimize(id, main, folder + "CASE.HTM");
  Check(NoBoxAppears(id, box) && ControlText(box).empty(),
        "a file typed in other letter case is compacted");
  Optimize(id, main, folder + "CASE.HTM");
  balloon = FindProcessWindow(id, L"tooltips_class32");
  Check(balloon && ::IsWindowVisible(balloon) && ControlText(balloon) == "Файл уже сжат",
        "a second run says the file is already compact");

  Optimize(id, main, folder + "readonly.htm");
  message = TakeBox(id, shot + L"message-error.bmp");
  Check(message.text == "Файл \"" + folder + "readonly.htm\" только для чтения. Файл не изменён" &&
            message.icon,
        "a failing run says why: \"" + message.text + "\"");
  Check(::IsWindowEnabled(main) && ControlText(box) == folder + "readonly.htm",
        "after a failure the window is usable and keeps the path");

  ::PostMessageW(::GetDlgItem(main, kBrowse), BM_CLICK, 0, 0);
  HWND dialog = WaitFor(id, L"#32770", "Выберите файл для оптимизации");
  Check(dialog != nullptr, "Browse opens the dialog with its title");
  if (dialog) {
    std::string filter;
    if (HWND types = ::GetDlgItem(dialog, 0x470)) {
      wchar_t text[256] = {};
      ::SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
      filter = Narrow(text);
    }
    Check(filter.rfind("HTML файлы", 0) == 0, "the dialog lists \"" + filter + "\"");
    SaveBitmap(dialog, (shot + L"open-dialog.bmp").c_str());
    HWND name = ::GetDlgItem(dialog, 0x47c);  // the file name box
    if (!name) name = ::GetDlgItem(dialog, 0x480);
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"marker.html"));
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    WaitGone(dialog);
    Settle(box);
    const std::wstring program_folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
    Check(ControlText(box) == Narrow(program_folder) + "marker.html",
          "the dialog opens in the program's folder, and the choice fills the box: " +
              ControlText(box));
  }
  ::PostMessageW(::GetDlgItem(main, kBrowse), BM_CLICK, 0, 0);
  dialog = WaitFor(id, L"#32770", "Выберите файл для оптимизации");
  ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  WaitGone(dialog);
  Settle(box);
  Check(ControlText(box).empty(), "Cancel empties the box");

  DropFile(process, main, Wide(folder + "dropped.htm"));
  Check(NoBoxAppears(id, box) && ControlText(box) == folder + "dropped.htm",
        "a dropped file fills the box, and nothing starts");

  ::PostMessageW(::GetDlgItem(main, kExit), BM_CLICK, 0, 0);
  DWORD status = 999;
  const bool ended = ::WaitForSingleObject(process.hProcess, kPatience) == WAIT_OBJECT_0;
  ::GetExitCodeProcess(process.hProcess, &status);
  Check(ended && status == 0, "Exit ends the program");

  const PROCESS_INFORMATION second = Start(L"\"" + exe + L"\"");
  main = WaitFor(second.dwProcessId, L"SkarvelMain");
  ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  Check(::WaitForSingleObject(second.hProcess, kPatience) == WAIT_OBJECT_0,
        "the close button ends the program");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int Hold(const wchar_t* held, const wchar_t* file) {
  const HANDLE handle = ::CreateFileW(held, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    std::printf("cannot hold the file\n");
    return 999;
  }
  const int status = Run(file, false);
  ::CloseHandle(handle);
  return status;
}

int CloseProgress(const wchar_t* file) {
  const PROCESS_INFORMATION process = Start(ReadCommandLine(file));
  while (::WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT) {
    const HWND window = FindProcessWindow(process.dwProcessId, L"SkarvelProgress");
    if (window && ::IsWindowVisible(window)) {
      ::PostMessageW(window, WM_CLOSE, 0, 0);
      ::WaitForSingleObject(process.hProcess, 60000);
      break;
    }
  }
  DWORD status = 999;
  ::GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}

int Attributes(const wchar_t* file, const std::wstring& set) {
  constexpr struct {
    wchar_t sign;
    DWORD attribute;
  } kAttributes[] = {{L'h', FILE_ATTRIBUTE_HIDDEN},
                     {L's', FILE_ATTRIBUTE_SYSTEM},
                     {L'a', FILE_ATTRIBUTE_ARCHIVE},
                     {L'r', FILE_ATTRIBUTE_READONLY}};
  if (!set.empty()) {
    DWORD attributes = 0;
    for (const auto& [sign, attribute] : kAttributes) {
      if (set.find(sign) != std::wstring::npos) attributes |= attribute;
    }
    if (!::SetFileAttributesW(file, attributes)) return 1;
  }
  const DWORD attributes = ::GetFileAttributesW(file);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 1;
  std::string shown;
  for (const auto& [sign, attribute] : kAttributes) {
    shown += (attributes & attribute) ? static_cast<char>(sign) : '-';
  }
  std::printf("%s\n", shown.c_str());
  return 0;
}

// ---- What the installer leaves for Explorer.

// Explorer reads the verb's command, puts the item's path for "%1", and
// starts the command as it stands.
int Verb(const std::wstring& key, const std::wstring& path) {
  const std::wstring command_key = L"Software\\Classes\\" + key + L"\\command";
  wchar_t command[2048] = {};
  DWORD size = sizeof command;
  if (::RegGetValueW(HKEY_CURRENT_USER, command_key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                     command, &size) != ERROR_SUCCESS) {
    std::printf("no command under HKCU\\%s\n", Narrow(command_key).c_str());
    return 98;
  }
  std::wstring line = command;
  const std::size_t at = line.find(L"%1");
  if (at != std::wstring::npos) line = line.substr(0, at) + path + line.substr(at + 2);
  ::FreeConsole();
  return static_cast<int>(WaitClosingBoxes(Start(line, true)));
}

int Value(const std::wstring& key, const wchar_t* name) {
  wchar_t value[2048] = {};
  DWORD size = sizeof value;
  if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return 1;
  }
  std::printf("%s\n", Narrow(value).c_str());
  return 0;
}

// The installer's pages, each pictured, then its first button pressed:
// "Далее", "Принимаю", "Установить", "Готово".
int SetupPages(const std::wstring& setup, const std::wstring& shots) {
  const PROCESS_INFORMATION process = Start(L"\"" + setup + L"\"");
  HWND shown_before = nullptr;
  std::wstring page_text;
  for (int page = 1; page <= 8; ++page) {
    HWND dialog = nullptr;
    HWND next = nullptr;
    // A new page is up once the button's text has changed or a new window came.
    const bool up = WaitUntil([&] {
      dialog = FindProcessWindow(process.dwProcessId, L"#32770");
      if (!dialog || !::IsWindowVisible(dialog)) return false;
      next = ::GetDlgItem(dialog, IDOK);
      if (!next || !::IsWindowEnabled(next)) return false;
      return dialog != shown_before || skarvel::WideFromUtf8(ControlText(next)) != page_text;
    });
    if (!up) break;
    ::Sleep(1500);  // the page draws, and the install page finishes
    if (!::IsWindowEnabled(next)) continue;
    page_text = skarvel::WideFromUtf8(ControlText(next));
    shown_before = dialog;
    std::printf("page %d: %s (%s)\n", page, WindowText(dialog).c_str(), ControlText(next).c_str());
    std::fflush(stdout);
    SaveBitmap(dialog, (shots + L"\\setup-" + std::to_wstring(page) + L".bmp").c_str());
    ::PostMessageW(next, BM_CLICK, 0, 0);
    if (::WaitForSingleObject(process.hProcess, 2000) == WAIT_OBJECT_0) break;
  }
  const bool ended = ::WaitForSingleObject(process.hProcess, kPatience) == WAIT_OBJECT_0;
  Check(ended, "the installer ends after its last page");
  DWORD status = 999;
  ::GetExitCodeProcess(process.hProcess, &status);
  Check(status == 0, "the installer succeeds: " + std::to_string(status));
  return failures == 0 ? 0 : 1;
}

int wmain(int argc, wchar_t** argv) {
  if (argc == 5 && std::wstring(argv[1]) == L"window") return Window(argv[2], argv[3], argv[4]);
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"run" && argc == 3) return Run(argv[2], false);
  if (mode == L"run-alone" && (argc == 3 || argc == 4)) {
    return Run(argv[2], true, argc == 4 ? argv[3] : L"");
  }
  if (mode == L"progress" && argc == 4) return Progress(argv[2], argv[3]);
  if (mode == L"verb" && argc == 4) return Verb(argv[2], argv[3]);
  if (mode == L"value" && (argc == 3 || argc == 4)) {
    return Value(argv[2], argc == 4 ? argv[3] : nullptr);
  }
  if (mode == L"setup-pages" && argc == 4) return SetupPages(argv[2], argv[3]);
  if (mode == L"hold" && argc == 4) return Hold(argv[2], argv[3]);
  if (mode == L"close-progress" && argc == 3) return CloseProgress(argv[2]);
  if (mode == L"attributes" && (argc == 3 || argc == 4)) {
    return Attributes(argv[2], argc == 4 ? argv[3] : L"");
  }
  std::printf(
      "usage: driver run CMDFILE | run-alone CMDFILE [BMP] | progress CMDFILE BMP | verb KEY "
      "PATH | value KEY [NAME] | setup-pages SETUP SHOTS | window EXE DIR SHOTS\n");
  return 2;
}
