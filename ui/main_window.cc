/*
 * Runs the main window, whose Optimize button starts CompactFile on a worker thread and reports
 * the result in a balloon. Run registers the class and creates the window with this as its
 * creation parameter, which WindowObject ties to the handle; it then lays out the controls and
 * pumps messages until WM_QUIT. OnOptimizeClicked checks the path, disables the window and starts
 * run_, which fills run_status_ and run_report_ and posts kRunDoneMessage. OnRunDone joins the
 * thread before reading them and enables the window again. Typing, dropping, browsing and a new
 * Optimize hide the balloon, and setting_text_ keeps the window's own text changes from doing so.
 */
#include "ui/main_window.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shellscalingapi.h>
#include <shlwapi.h>
#include <algorithm>

#include <cmath>

#include "engine/compact_file.h"
#include "front_end/exit_codes.h"
#include "front_end/texts.h"
#include "platform/wide.h"
#include "platform/windows_file_system.h"
#include "ui/open_file_dialog.h"
#include "ui/progress_window.h"
#include "ui/window_object.h"

namespace skarvel {
namespace {

// The windows speak Russian, whatever the system's language.
constexpr Texts kTexts(Language::kRussian);

// The path box's id also picks out its EN_CHANGE notices in HandleMessage.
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
constexpr Placement kLabelPlace{120, 120, 3495, 255};
constexpr Placement kPathBoxPlace{120, 405, 3495, 285};
constexpr Placement kBrowsePlace{3720, 360, 855, 375};
constexpr Placement kOptimizePlace{120, 960, 1695, 375};
// At 96 dpi Optimize spans 8 to 121 px across and Exit starts at 248 px; ShowSavings puts the
// balloon in the gap between them.
constexpr Placement kExitPlace{3720, 960, 855, 375};
// The line from (0, 840) to (4680, 840).
constexpr int kLineTop = 840;
constexpr int kLineRight = 4680;
// The client area.
constexpr int kClientWidth = 4695;
constexpr int kClientHeight = 1455;

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Dropped files arrive as WM_DROPFILES only because of WS_EX_ACCEPTFILES.
constexpr DWORD kExStyle = WS_EX_ACCEPTFILES;

}  // namespace

MainWindow::~MainWindow() {
  // A run that OnRunDone never joined is waited for here, since destroying a joinable std::thread
  // ends the program.
  if (run_.joinable()) run_.join();
  if (font_) ::DeleteObject(font_);
}

int MainWindow::Run() {
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // ICC_WIN95_CLASSES registers the common control classes, the tooltip class that ShowSavings
  // creates among them.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance_;
  window_class.hIcon = static_cast<HICON>(
      ::LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  window_class.hIconSm = static_cast<HICON>(
      ::LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  ::RegisterClassExW(&window_class);

  const HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  UINT dpi_y = 96;
  // Set before the window exists, because Layout scales everything from dpi_.
  if (::GetDpiForMonitor(primary, MDT_EFFECTIVE_DPI, &dpi_, &dpi_y) != S_OK) dpi_ = 96;
  window_ =
      ::CreateWindowExW(kExStyle, kClassName, WideFromUtf8(texts::kMainCaption).c_str(), kStyle,
                        CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance_, this);
  ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window_class.hIcon));
  ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window_class.hIconSm));
  CreateControls();
  // Place reads the size that Layout gave the window, so it must come after CreateControls.
  Place();
  ::ShowWindow(window_, SW_SHOWNORMAL);
  ::SetFocus(path_box_);

  MSG message;
  // Ends on WM_QUIT from OnDestroy, or when GetMessageW returns -1.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageW(window_, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return kExitSuccess;
}

// Created in the tab order: the path box, Browse, the label (which focus
// passes over), Exit, Optimize.
void MainWindow::CreateControls() {
  auto create = [&](const wchar_t* control_class, std::string_view text, DWORD style,
                    DWORD ex_style, int id) {
    return ::CreateWindowExW(ex_style, control_class, WideFromUtf8(text).c_str(),
                             WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  };
  path_box_ = create(L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, kPathBox);
  browse_button_ = create(L"BUTTON", texts::kBrowse, WS_TABSTOP | BS_PUSHBUTTON, 0, kBrowseButton);
  path_label_ = create(L"STATIC", texts::kPathLabel, SS_LEFT | SS_NOPREFIX, 0, kPathLabel);
  exit_button_ = create(L"BUTTON", texts::kExit, WS_TABSTOP | BS_PUSHBUTTON, 0, kExitButton);
  optimize_button_ =
      create(L"BUTTON", texts::kOptimize, WS_TABSTOP | BS_PUSHBUTTON, 0, kOptimizeButton);
  ::SHAutoComplete(path_box_, SHACF_FILESYSTEM);
  // Controls are made at no size; Layout gives them place and font.
  Layout();
}

// Sizes the window and its controls for the current DPI.
void MainWindow::Layout() {
  // The system's dialog font, 8 points.
  if (font_) ::DeleteObject(font_);
  // At 120 dpi, 8 points becomes a character height of -MulDiv(8, 120, 72) = -13 pixels.
  font_ = ::CreateFontW(-MulDiv(8, static_cast<int>(dpi_), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                        FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg 2");

  // Client size in, outer size out; the window's position stays unchanged.
  RECT outer{0, 0, Twips(kClientWidth), Twips(kClientHeight)};
  ::AdjustWindowRectExForDpi(&outer, kStyle, FALSE, kExStyle, dpi_);
  ::SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  const std::pair<HWND, Placement> controls[] = {
      {path_label_, kLabelPlace},     {path_box_, kPathBoxPlace},
      {browse_button_, kBrowsePlace}, {optimize_button_, kOptimizePlace},
      {exit_button_, kExitPlace},
  };
  for (const auto& [control, place] : controls) {
    ::SetWindowPos(control, nullptr, Twips(place.left), Twips(place.top), Twips(place.width),
                   Twips(place.height), SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  ::InvalidateRect(window_, nullptr, TRUE);
}

// A third of the free space from the left and from the top of the screen.
void MainWindow::Place() {
  RECT rect;
  ::GetWindowRect(window_, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // The window stands a third of the way into the screen's free space, rounded to the nearest
  // pixel.
  const int left = static_cast<int>(std::lround((::GetSystemMetrics(SM_CXSCREEN) - width) / 3.0));
  const int top = static_cast<int>(std::lround((::GetSystemMetrics(SM_CYSCREEN) - height) / 3.0));
  ::SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::OnPaint() {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(window_, &paint);
  // Never thinner than 1 px; at 144 dpi MulDiv rounds 1.5 to 2.
  const int width = std::max(1, MulDiv(1, static_cast<int>(dpi_), 96));
  const RECT line{0, Twips(kLineTop), Twips(kLineRight) + width, Twips(kLineTop) + width};
  ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_WINDOWTEXT));
  ::EndPaint(window_, &paint);
}

// Layout after taking the suggested rectangle fixes the exact size for the new DPI and keeps the
// position.
void MainWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
  dpi_ = dpi;
  ::SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
}

// A file dropped on the window fills the path box; nothing starts until Optimize.
void MainWindow::OnDropFiles(HDROP drop) {
  // Only the first dropped file is read; the extra character holds the terminator, which resize
  // drops.
  const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  ::DragQueryFileW(drop, 0, path.data(), length + 1);
  path.resize(length);
  ::DragFinish(drop);
  // A drop that yields no path leaves both the balloon and the box as they were.
  if (!path.empty()) {
    HideSavings();
    SetPathText(path);
  }
}

void MainWindow::OnOptimizeClicked() {
  // The previous run's balloon goes before any check, so no message box appears beside old
  // savings.
  HideSavings();
  const std::wstring text = PathText();
  if (text.empty()) {
    ShowMessage(std::string(texts::kNothingEntered), MB_ICONINFORMATION);
    return;
  }
  const std::string typed = Utf8FromWide(text);
  if (!IsExistingFile(typed)) {
    ShowMessage(kTexts.FileNotFound(typed), MB_ICONINFORMATION);
    return;
  }
  const std::string path = StoredPath(typed);
  // One progress window serves every run.
  if (!progress_) progress_ = std::make_unique<ProgressWindow>(instance_);
  ::EnableWindow(window_, FALSE);
  // run_ is never joinable here: the window stays disabled from now until OnRunDone has joined the
  // thread, so Optimize cannot be clicked in between. The lambda copies path and the window
  // handle, so the worker never reads window_.
  run_ = std::thread([this, path, window = window_] {
    // Reset at the start of each run, so no figures from the last run remain in the report.
    run_report_ = {};
    // The stylesheets the page links are found from its own folder.
    StyleSheets style_sheets(file_system_, false);
    // run_status_ and run_report_ are written only here and read only in OnRunDone after join,
    // which orders the two threads.
    run_status_ = CompactFile(path, file_system_, *progress_, &run_report_,
                              {.style_sheets = &style_sheets});
    ::PostMessageW(window, kRunDoneMessage, 0, 0);
  });
}

// Runs on the window's thread when the worker's posted message arrives; posting is the worker's
// last step, so join does not wait long.
void MainWindow::OnRunDone() {
  run_.join();
  ::EnableWindow(window_, TRUE);
  if (run_status_.ok()) {
    // The box is cleared through SetPathText, whose flag keeps the resulting EN_CHANGE from hiding
    // the balloon shown next.
    SetPathText(L"");
    // A file already compact gets its own text instead of the before and after sizes.
    ShowSavings(run_report_.already_compact
                    ? std::string(texts::kAlreadyCompactFile)
                    : kTexts.Saved(run_report_.size_before, run_report_.size_after));
  } else {
    ShowMessage(kTexts.FailureMessage(run_status_), MB_ICONERROR);
  }
  ::SetFocus(path_box_);
}

// A balloon under the path box says what the run saved: no box to close, and
// the layout stays. The balloon's window has the same text, for whoever
// reads windows' texts.
void MainWindow::ShowSavings(const std::string& text) {
  // Made once and kept. Its one tool is keyed by the path box's handle and tracked, so the balloon
  // shows only where TTM_TRACKPOSITION puts it, in screen coordinates, and not under the mouse.
  if (!savings_tip_) {
    savings_tip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                     WS_POPUP | TTS_NOPREFIX | TTS_BALLOON, 0, 0, 0, 0, window_,
                                     nullptr, instance_, nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(path_box_);
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(savings_tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // lpszText points into this member, which keeps the text alive while the tooltip uses it.
  savings_text_ = WideFromUtf8(text);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(path_box_);
  tool.lpszText = savings_text_.data();
  ::SendMessageW(savings_tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  ::SetWindowTextW(savings_tip_, savings_text_.c_str());
  // In the dialog's font, and within the gap between the two buttons below
  // the path box, so that it hides no control: as wide as the gap allows,
  // its text on two lines where it must.
  ::SendMessageW(savings_tip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  RECT box, optimize, exit;
  ::GetWindowRect(path_box_, &box);
  ::GetWindowRect(optimize_button_, &optimize);
  ::GetWindowRect(exit_button_, &exit);
  // At 96 dpi: Exit's left edge at 248 px, less Optimize's right edge at 121 px, less 16 is 111
  // px; less 20 more gives a wrapping width of 91 px, never below 40. The balloon's point sits 16
  // px right of Optimize, at the path box's bottom.
  const int gap = exit.left - optimize.right - Twips(240);
  ::SendMessageW(savings_tip_, TTM_SETMAXTIPWIDTH, 0, std::max(gap - Twips(300), Twips(600)));
  ::SendMessageW(savings_tip_, TTM_TRACKPOSITION, 0,
                 MAKELPARAM(optimize.right + Twips(240), box.bottom));
  ::SendMessageW(savings_tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void MainWindow::HideSavings() {
  // Nothing to hide before the first balloon; deactivating only hides it, keeping the window and
  // tool for the next ShowSavings.
  if (!savings_tip_) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = window_;
  // Named by the same window and id as in ShowSavings, or the tooltip would not find the tool.
  tool.uId = reinterpret_cast<UINT_PTR>(path_box_);
  ::SendMessageW(savings_tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

void MainWindow::OnBrowseClicked() {
  OpenDialogRequest request;
  request.owner = window_;
  request.title = WideFromUtf8(texts::kChooseFileTitle);
  request.filter = WideFromUtf8(texts::kHtmlFiles) + L'\0' + WideFromUtf8(texts::kHtmlPatterns);
  request.multi_select = false;
  request.file_must_exist = true;
  request.path_must_exist = true;
  // The balloon goes before the dialog opens.
  HideSavings();
  SetPathText(ShowOpenDialog(request));
}

void MainWindow::OnExitClicked() {
  ::DestroyWindow(window_);
}

void MainWindow::OnDestroy() {
  // window_ no longer names a live window; the quit message ends Run's loop.
  window_ = nullptr;
  ::PostQuitMessage(kExitSuccess);
}

std::wstring MainWindow::PathText() const {
  // Room for the terminator; resize trims to the count copied, so an empty box gives an empty
  // string.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(path_box_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(path_box_, text.data(), static_cast<int>(text.size()))));
  return text;
}

void MainWindow::SetPathText(const std::wstring& text) {
  // The edit control sends EN_CHANGE during SetWindowTextW, so the flag is already set when
  // HandleMessage sees that notice.
  setting_text_ = true;
  ::SetWindowTextW(path_box_, text.c_str());
  setting_text_ = false;
}

void MainWindow::ShowMessage(const std::string& text, UINT icon) {
  ::MessageBoxW(window_, WideFromUtf8(text).c_str(), WideFromUtf8(texts::kAppTitle).c_str(),
                MB_OK | icon);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Before WM_NCCREATE there is no object yet, so those messages get default handling.
  MainWindow* self = WindowObject<MainWindow>(window, message, lparam);
  if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
  return self->HandleMessage(message, wparam, lparam);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // IDOK and IDCANCEL, from Enter and Esc, do nothing: no button is the
      // default or the cancel button.
      // Typing in the path box takes the last run's balloon away.
      if (HIWORD(wparam) == EN_CHANGE && LOWORD(wparam) == kPathBox && !setting_text_) {
        HideSavings();
        return 0;
      }
      // Enter and Esc reach here as IDOK and IDCANCEL and fall through to the return below.
      if (HIWORD(wparam) == BN_CLICKED) {
        switch (LOWORD(wparam)) {
          case kOptimizeButton:
            OnOptimizeClicked();
            return 0;
          case kBrowseButton:
            OnBrowseClicked();
            return 0;
          case kExitButton:
            OnExitClicked();
            return 0;
        }
      }
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    // Posted by the worker as the last step of each run.
    case kRunDoneMessage:
      OnRunDone();
      return 0;
    // A disabled window means a run is going on, so Close waits until it ends.
    case WM_CLOSE:
      // While a run lasts the window is disabled and the run goes on.
      if (::IsWindowEnabled(window_)) ::DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      // After creation window_ is the same handle as the one WindowProc received.
      return ::DefWindowProcW(window_, message, wparam, lparam);
  }
}

}  // namespace skarvel
