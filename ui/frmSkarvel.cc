/*
 * Starts the program in one of two modes and runs the main window. With any command-line argument,
 * Form_Load hands the arguments, a real file system, a progress window and a CommandLineTexts sink
 * to RunCommandLine. CommandLineTexts writes to a redirected handle or the parent console, and
 * otherwise gathers the texts into message boxes shown when it is destroyed. With no argument,
 * RunWindowMode builds the window; its messages reach HandleMessage through WindowProc once
 * FormOfWindow has tied the handle to this object. Optimize checks the typed path, disables the
 * window and runs OptimizeFile on this thread with the progress window, then clears the box or
 * shows the error.
 */
#include "ui/frmSkarvel.h"

#include <objbase.h>
#include <shellapi.h>
#include <shellscalingapi.h>
#include <shlwapi.h>

#include <cmath>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/real_file_system.h"
#include "app/wide_win.h"
#include "engine/mdlMain.h"
#include "engine/texts.h"
#include "ui/form_win.h"
#include "ui/frmMAin.h"
#include "ui/mdlDialog.h"

namespace skarvel {
namespace {

// Child-window ids, counting up from 101; HandleMessage tells the buttons apart by them in
// WM_COMMAND's low word.
enum ControlId : int {
  kPathLabel = 101,
  kPathBox,
  kBrowseButton,
  kOptimizeButton,
  kExitButton,
};

// Left, top, width and height in twips.
struct Placement {
  int left, top, width, height;
};
// Twips converts these at the window's DPI: at 96 dpi the path box, 120 twips in and 3495 wide,
// sits 8 px from the left and is 233 px wide.
constexpr Placement kLabelPlace{120, 120, 3495, 255};
constexpr Placement kPathBoxPlace{120, 405, 3495, 285};
constexpr Placement kBrowsePlace{3720, 360, 855, 375};
constexpr Placement kOptimizePlace{120, 960, 1695, 375};
constexpr Placement kExitPlace{3720, 960, 855, 375};
// The line from (0, 840) to (4680, 840).
constexpr int kLineTop = 840;
// At 96 dpi this ends at 312 px; Form_Paint adds the line's own width, so a 1-px line reaches 313
// px, the client width.
constexpr int kLineRight = 4680;
// The client area.
constexpr int kClientWidth = 4695;
// 4695 by 1455 twips is 313 by 97 px at 96 dpi and 391 by 121 px at 120 dpi; Layout grows this by
// the frame that kStyle adds.
constexpr int kClientHeight = 1455;

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// With WS_EX_ACCEPTFILES the shell sends WM_DROPFILES for files dropped on the window; Layout
// passes both styles to AdjustWindowRectExForDpi so the frame is measured for this same window.
constexpr DWORD kExStyle = WS_EX_ACCEPTFILES;

// Returns the arguments after argv[0], the program's own path, each turned from UTF-16 into UTF-8;
// an empty vector means window mode.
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
  // AttachConsole fails when the parent process has no console, and then only redirected handles
  // or message boxes can carry the texts.
  CommandLineTexts() : attached_(::AttachConsole(ATTACH_PARENT_PROCESS) != 0) {}

  // Boxes come out only here, the errors before the other output, so a whole run yields at most
  // two boxes.
  ~CommandLineTexts() {
    if (!errors_.empty()) Box(errors_, MB_ICONERROR);
    if (!prints_.empty()) Box(prints_, MB_ICONINFORMATION);
  }

  void Print(std::string_view text) {
    // Print adds no line end; text that could not be written is kept for the information box.
    if (!Write(STD_OUTPUT_HANDLE, std::string(text))) prints_ += text;
  }

  void Error(std::string_view line) {
    // Written lines end in CRLF; in the box, lines are joined by a bare newline instead.
    if (Write(STD_ERROR_HANDLE, std::string(line) + "\r\n")) return;
    // A box has the program's name in its caption already.
    const std::string prefix = std::string(texts::kProgramName) + ": ";
    // A line that starts with the program's name and ": " loses that prefix; any other line is
    // kept whole.
    if (line.substr(0, prefix.size()) == prefix) line.remove_prefix(prefix.size());
    if (!errors_.empty()) errors_ += "\n";
    errors_ += line;
  }

 private:
  // Returns true only when the text was written. A valid handle that is not a console but a file,
  // pipe or character device gets the UTF-8 bytes as they are. Otherwise, with no parent console,
  // nothing is written and the caller keeps the text. With one, a missing or non-console standard
  // handle is replaced by CONOUT$, opened once and kept in console_; the text then goes in as
  // UTF-16 through WriteConsoleW. If CONOUT$ cannot be opened the write fails, and the next call
  // tries again.
  bool Write(DWORD which, const std::string& text) {
    HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && !::GetConsoleMode(handle, &mode) &&
        ::GetFileType(handle) != FILE_TYPE_UNKNOWN) {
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
  // INVALID_HANDLE_VALUE until Write first needs CONOUT$.
  HANDLE console_ = INVALID_HANDLE_VALUE;
  std::string errors_;
  std::string prints_;
};

}  // namespace

// A single argument is enough to choose command-line mode; the main window is never created then.
int frmSkarvel::Form_Load() {
  const std::vector<std::string> args = CommandLineArguments();
  if (!args.empty()) return RunCommandLineMode(args);
  return RunWindowMode();
}

int frmSkarvel::RunCommandLineMode(const std::vector<std::string>& args) {
  RealFileSystem file_system;
  // The progress window is given to RunCommandLine as its ProgressDisplay in this mode too.
  frmMAin progress(instance_);
  // Declared after file_system and progress, texts is destroyed first when the function returns,
  // so any boxes appear only after RunCommandLine has finished.
  CommandLineTexts texts;
  // Both callbacks capture texts by reference, so output is used only within this function.
  const CommandLineOutput output{
      [&](std::string_view text) { texts.Print(text); },
      [&](std::string_view line) { texts.Error(line); },
  };
  return RunCommandLine(args, file_system, progress, output);
}

frmSkarvel::~frmSkarvel() {
  // The font is the only GDI object this class creates; Layout replaces it on each DPI change.
  if (font_) ::DeleteObject(font_);
}

int frmSkarvel::RunWindowMode() {
  // The apartment serves the shell calls made on this thread, such as SHAutoComplete; S_FALSE also
  // counts as success and is balanced by CoUninitialize at the end.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance_;
  // Icon resource 1 is loaded at both sizes; the WM_SETICON messages below give them to the window
  // itself as well.
  window_class.hIcon = static_cast<HICON>(
      ::LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  window_class.hIconSm = static_cast<HICON>(
      ::LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // A system colour index plus one is how a class names a system colour as its background brush.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  ::RegisterClassExW(&window_class);

  const HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  UINT dpi_y = 96;
  // dpi_ must be set before the window is created, because CreateControls and Layout size
  // everything from it; a failed query falls back to 96, the 100% scale.
  if (::GetDpiForMonitor(primary, MDT_EFFECTIVE_DPI, &dpi_, &dpi_y) != S_OK) dpi_ = 96;
  // this goes in as the creation parameter, which FormOfWindow stores at WM_NCCREATE, so messages
  // sent during creation already reach this object. The window is 0 by 0 until Layout sizes it.
  window_ =
      ::CreateWindowExW(kExStyle, kClassName, WideFromUtf8(texts::kMainCaption).c_str(), kStyle,
                        CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance_, this);
  ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window_class.hIcon));
  ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window_class.hIconSm));
  // Order matters: the controls and Layout fix the size, Place needs that size to put the window a
  // third of the way in, and only then is it shown.
  CreateControls();
  Place();
  ::ShowWindow(window_, SW_SHOWNORMAL);
  ::SetFocus(txtFilePath_);

  MSG message;
  // The loop ends on WM_QUIT, posted by Form_Unload, or when GetMessageW fails with -1.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    // IsDialogMessageW moves focus with Tab and Shift+Tab among the WS_TABSTOP controls; a message
    // it handles is not dispatched again.
    if (!::IsDialogMessageW(window_, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  // Window mode returns success however the window was closed.
  return kExitSuccess;
}

// Created in the tab order: the path box, Browse, the label (which focus
// passes over), Exit, Optimize.
void frmSkarvel::CreateControls() {
  // Every control starts with no size or position, which Layout sets; a child window takes its id
  // in the menu parameter.
  auto create = [&](const wchar_t* control_class, std::string_view text, DWORD style,
                    DWORD ex_style, int id) {
    return ::CreateWindowExW(ex_style, control_class, WideFromUtf8(text).c_str(),
                             WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  };
  txtFilePath_ = create(L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, kPathBox);
  cmdReView_ = create(L"BUTTON", texts::kBrowse, WS_TABSTOP | BS_PUSHBUTTON, 0, kBrowseButton);
  // The label has no WS_TABSTOP, and SS_NOPREFIX shows an ampersand in its text as it is.
  lblFilePath_ = create(L"STATIC", texts::kPathLabel, SS_LEFT | SS_NOPREFIX, 0, kPathLabel);
  cmdExit_ = create(L"BUTTON", texts::kExit, WS_TABSTOP | BS_PUSHBUTTON, 0, kExitButton);
  cmdOptimize_ =
      create(L"BUTTON", texts::kOptimize, WS_TABSTOP | BS_PUSHBUTTON, 0, kOptimizeButton);
  ::SHAutoComplete(txtFilePath_, SHACF_FILESYSTEM);
  // Layout runs here, so the controls have their size and font before the window is shown.
  Layout();
}

// Sizes the window and its controls for the current DPI.
void frmSkarvel::Layout() {
  // The system's dialog font, 8 points.
  if (font_) ::DeleteObject(font_);
  // A negative height asks for a character height in pixels: at 96 dpi, 8 points gives -MulDiv(8,
  // 96, 72) = -11.
  font_ = ::CreateFontW(-MulDiv(8, static_cast<int>(dpi_), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                        FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg 2");

  // The client size goes in; AdjustWindowRectExForDpi widens it by the caption and borders at
  // dpi_, and SWP_NOMOVE leaves the window where it is.
  RECT outer{0, 0, Twips(kClientWidth), Twips(kClientHeight)};
  ::AdjustWindowRectExForDpi(&outer, kStyle, FALSE, kExStyle, dpi_);
  ::SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  // Each control gets its twips placement scaled to pixels and then the new font; the TRUE in
  // WM_SETFONT redraws it with that font.
  const std::pair<HWND, Placement> controls[] = {
      {lblFilePath_, kLabelPlace},    {txtFilePath_, kPathBoxPlace}, {cmdReView_, kBrowsePlace},
      {cmdOptimize_, kOptimizePlace}, {cmdExit_, kExitPlace},
  };
  for (const auto& [control, place] : controls) {
    ::SetWindowPos(control, nullptr, Twips(place.left), Twips(place.top), Twips(place.width),
                   Twips(place.height), SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  ::InvalidateRect(window_, nullptr, TRUE);
}

// A third of the free space from the left and from the top of the screen.
void frmSkarvel::Place() {
  RECT rect;
  ::GetWindowRect(window_, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Example: a 1920-px screen and a 330-px window give (1920 - 330) / 3 = 530; lround rounds any
  // fraction to the nearest pixel.
  const int left = static_cast<int>(std::lround((::GetSystemMetrics(SM_CXSCREEN) - width) / 3.0));
  const int top = static_cast<int>(std::lround((::GetSystemMetrics(SM_CYSCREEN) - height) / 3.0));
  ::SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void frmSkarvel::Form_Paint() {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(window_, &paint);
  // One pixel at 96 dpi, growing with the DPI: MulDiv(1, 144, 96) rounds 1.5 up to 2, and max
  // keeps at least 1.
  const int width = std::max(1, MulDiv(1, static_cast<int>(dpi_), 96));
  // FillRect leaves out the right and bottom edges, so the rectangle is exactly width pixels high:
  // at 96 dpi it covers rows 56 to 57 and columns 0 to 313, reaching the client edge.
  const RECT line{0, Twips(kLineTop), Twips(kLineRight) + width, Twips(kLineTop) + width};
  ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_WINDOWTEXT));
  ::EndPaint(window_, &paint);
}

// The window takes the suggested rectangle, then Layout sets the exact size for the new DPI while
// keeping that position.
void frmSkarvel::Form_DpiChanged(UINT dpi, const RECT& suggested) {
  dpi_ = dpi;
  ::SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
}

// A file dropped on the window fills the path box; nothing starts until Optimize.
void frmSkarvel::Form_DropFiles(HDROP drop) {
  // With a null buffer DragQueryFileW returns the first file's length without its terminator; the
  // buffer has room for the terminator, which resize then drops. Only the first of several dropped
  // files is used.
  const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  ::DragQueryFileW(drop, 0, path.data(), length + 1);
  path.resize(length);
  ::DragFinish(drop);
  if (!path.empty()) SetPathText(path);
}

void frmSkarvel::cmdOptimize_Click() {
  const std::wstring text = PathText();
  // An empty box and a missing file both get an information box, not an error, and nothing runs.
  if (text.empty()) {
    ShowMessage(std::string(texts::kNothingEntered), MB_ICONINFORMATION);
    return;
  }
  const std::string typed = Utf8FromWide(text);
  if (!IsExistingFile(typed)) {
    ShowMessage(texts::FileNotFound(typed), MB_ICONINFORMATION);
    return;
  }
  // The existence check uses the typed text, while OptimizeFile is given the path that StoredPath
  // returns.
  const std::string path = StoredPath(typed);
  // One progress window is made on the first run and reused by every later one.
  if (!progress_) progress_ = std::make_unique<frmMAin>(instance_);
  ::EnableWindow(window_, FALSE);
  std::string error;
  // The run happens on this thread while the main window is disabled, so WM_CLOSE is refused until
  // it ends; a false result shows whatever text was put in error.
  const bool done = OptimizeFile(path, file_system_, *progress_, &error);
  ::EnableWindow(window_, TRUE);
  // Success clears the box for the next file; focus goes back to the box either way.
  if (done) {
    SetPathText(L"");
  } else {
    ShowMessage(error, MB_ICONERROR);
  }
  ::SetFocus(txtFilePath_);
}

void frmSkarvel::cmdReView_Click() {
  OpenDialogRequest request;
  request.OwnerWindow = window_;
  request.DialogTitle = WideFromUtf8(texts::kChooseFileTitle);
  // The filter is a description and its patterns, separated by a NUL that the wstring keeps inside
  // it.
  request.Filter = WideFromUtf8(texts::kHtmlFiles) + L'\0' + WideFromUtf8(texts::kHtmlPatterns);
  request.MultiSelect = false;
  request.FileMustExist = true;
  request.PathMustExist = true;
  // Whatever ShowOpenDialog returns replaces the box's text.
  SetPathText(ShowOpenDialog(request));
}

// DestroyWindow leads to WM_DESTROY and so to Form_Unload.
void frmSkarvel::cmdExit_Click() {
  ::DestroyWindow(window_);
}

void frmSkarvel::Form_Unload() {
  // The handle is being destroyed, so window_ no longer names a window; the quit message then ends
  // the loop in RunWindowMode.
  window_ = nullptr;
  ::PostQuitMessage(kExitSuccess);
}

std::wstring frmSkarvel::PathText() const {
  // One extra character for the terminator GetWindowTextW writes; resize trims to the count it
  // copied, so an empty box gives an empty string.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(txtFilePath_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(txtFilePath_, text.data(), static_cast<int>(text.size()))));
  return text;
}

void frmSkarvel::SetPathText(const std::wstring& text) {
  ::SetWindowTextW(txtFilePath_, text.c_str());
}

// Owned by window_, so the box is modal to the main window.
void frmSkarvel::ShowMessage(const std::string& text, UINT icon) {
  ::MessageBoxW(window_, WideFromUtf8(text).c_str(), WideFromUtf8(texts::kAppTitle).c_str(),
                MB_OK | icon);
}

LRESULT CALLBACK frmSkarvel::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages that come before WM_NCCREATE find no object in GWLP_USERDATA and get default
  // handling.
  frmSkarvel* form = FormOfWindow<frmSkarvel>(window, message, lparam);
  if (!form) return ::DefWindowProcW(window, message, wparam, lparam);
  return form->HandleMessage(message, wparam, lparam);
}

LRESULT frmSkarvel::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // Every WM_COMMAND is answered with 0, whether handled or not.
    case WM_COMMAND:
      // IDOK and IDCANCEL, from Enter and Esc, do nothing: no button is the
      // default or the cancel button.
      if (HIWORD(wparam) == BN_CLICKED) {
        switch (LOWORD(wparam)) {
          case kOptimizeButton:
            cmdOptimize_Click();
            return 0;
          case kBrowseButton:
            cmdReView_Click();
            return 0;
          case kExitButton:
            cmdExit_Click();
            return 0;
        }
      }
      return 0;
    case WM_PAINT:
      Form_Paint();
      return 0;
    case WM_DROPFILES:
      Form_DropFiles(reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_DPICHANGED:
      // LOWORD of wparam is the new horizontal DPI; lparam points to the suggested window
      // rectangle.
      Form_DpiChanged(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    // Closing a disabled window is ignored, so the message loop lives on until the run ends.
    case WM_CLOSE:
      // While a run lasts the window is disabled and the run goes on.
      if (::IsWindowEnabled(window_)) ::DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      Form_Unload();
      return 0;
    default:
      return ::DefWindowProcW(window_, message, wparam, lparam);
  }
}

}  // namespace skarvel
