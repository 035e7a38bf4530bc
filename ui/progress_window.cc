/*
 * Draws a small popup beside the pointer holding up to ten filled blocks in a frame. Show,
 * DrawBlock, Hide and Quit only post private messages and return; WindowProc, on the thread that
 * made the window, turns them into OnShow, OnDraw, hiding the window or PostQuitMessage, in the
 * order they were posted. Place sizes and positions the window for the DPI of the pointer's
 * monitor, OnPaint scales a 96-DPI layout by dpi_, and WM_DPICHANGED updates dpi_ and applies the
 * system's suggested rectangle.
 */
#include "ui/progress_window.h"

#include <shellscalingapi.h>

#include <algorithm>

#include "front_end/exit_codes.h"
#include "platform/stop_gate.h"
#include "ui/window_object.h"

namespace skarvel {
namespace {

// Client area at 96 DPI: 3300 x 750 twips at 15 twips a pixel.
constexpr int kWidth = 220;
constexpr int kHeight = 50;
// The window's corner lies this far right of and below the pointer.
constexpr int kPointerGapX = 15;
constexpr int kPointerGapY = 25;

}  // namespace

ProgressWindow::ProgressWindow(HINSTANCE instance) : instance_(instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance_;
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_WAIT);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  ::RegisterClassExW(&window_class);
  // Passing this as the creation parameter lets WindowObject bind the window to this object at
  // WM_NCCREATE, which also sets window_; the window starts hidden and is placed only when shown.
  window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, kWidth, kHeight,
                              nullptr, nullptr, instance_, this);
}

ProgressWindow::~ProgressWindow() {
  if (window_) ::DestroyWindow(window_);
}

// Posting keeps the caller's thread free of drawing; a DrawBlock posted after Show is handled
// after it.
void ProgressWindow::Show() {
  ::PostMessageW(window_, kShowMessage, 0, 0);
}

void ProgressWindow::DrawBlock(int block) {
  ::PostMessageW(window_, kDrawMessage, static_cast<WPARAM>(block), 0);
}

void ProgressWindow::Hide() {
  ::PostMessageW(window_, kHideMessage, 0, 0);
}

void ProgressWindow::Quit(int exit_code) {
  ::PostMessageW(window_, kQuitMessage, static_cast<WPARAM>(exit_code), 0);
}

void ProgressWindow::OnShow() {
  // Each Show starts an empty frame and moves the window to where the pointer is now.
  blocks_ = 0;
  Place();
  ::InvalidateRect(window_, nullptr, TRUE);
  ::ShowWindow(window_, SW_SHOWNOACTIVATE);
  ::UpdateWindow(window_);
}

void ProgressWindow::OnDraw(int block) {
  // Blocks past ten are clamped; no erase is asked for, as each paint refills the frame and its
  // inside.
  blocks_ = std::min(block, 10);
  ::InvalidateRect(window_, nullptr, FALSE);
  ::UpdateWindow(window_);
}

// Beside the pointer, as far inside the work area of the pointer's monitor as it needs to be.
void ProgressWindow::Place() {
  POINT pointer{};
  ::GetCursorPos(&pointer);
  const HMONITOR monitor = ::MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST);
  UINT dpi_x = 96, dpi_y = 96;
  // If the monitor's DPI cannot be read, dpi_ keeps its last value.
  if (::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y) == S_OK) dpi_ = dpi_x;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoW(monitor, &info);
  const RECT& work = info.rcWork;
  const int width = Scaled(kWidth);
  const int height = Scaled(kHeight);
  // Pointer x 1900 on a work area from 0 to 1920 at 96 DPI: 1915 exceeds 1920 - 220 = 1700, so
  // left is 1700; the outer max makes the left edge win when the window is wider than the work
  // area.
  const int left =
      std::max<int>(work.left, std::min<int>(pointer.x + Scaled(kPointerGapX), work.right - width));
  const int top = std::max<int>(
      work.top, std::min<int>(pointer.y + Scaled(kPointerGapY), work.bottom - height));
  ::SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
}

void ProgressWindow::OnPaint() {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(window_, &paint);
  const HBRUSH foreground = ::GetSysColorBrush(COLOR_WINDOWTEXT);
  const HBRUSH background = ::GetSysColorBrush(COLOR_BTNFACE);
  // The frame from (8, 8) to (212, 42), its lines one pixel wide at 96 DPI.
  const int line = std::max(1, Scaled(1));
  // At 192 DPI the line is 2 pixels and the frame spans 16,16 to 426,86; FillRect excludes the
  // right and bottom edges, hence the added line width.
  RECT frame{Scaled(8), Scaled(8), Scaled(212) + line, Scaled(42) + line};
  ::FillRect(dc, &frame, foreground);
  RECT inside{frame.left + line, frame.top + line, frame.right - line, frame.bottom - line};
  ::FillRect(dc, &inside, background);
  // Block k from (20k - 9, 11) to (20k + 9, 39).
  for (int k = 1; k <= blocks_; ++k) {
    // The right and bottom edges are one past the last pixel; at 96 DPI block 1 covers x 11 to 29,
    // and block 10 ends at 209, inside the frame.
    RECT block{Scaled(20 * k - 9), Scaled(11), Scaled(20 * k + 10), Scaled(40)};
    ::FillRect(dc, &block, foreground);
  }
  ::EndPaint(window_, &paint);
}

// The system asked the window to close: the program ends, once a change to
// the user's files in flight is complete, with nothing left half done.
void ProgressWindow::OnClose() {
  ProcessStopGate().Stop();
  ::ExitProcess(kExitFileFailed);
}

LRESULT CALLBACK ProgressWindow::WindowProc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  // Messages before WM_NCCREATE have no object yet and go straight to the default procedure.
  ProgressWindow* self = WindowObject<ProgressWindow>(window, message, lparam);
  if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case kShowMessage:
      self->OnShow();
      return 0;
    case kDrawMessage:
      self->OnDraw(static_cast<int>(wparam));
      return 0;
    case kHideMessage:
      ::ShowWindow(window, SW_HIDE);
      return 0;
    case kQuitMessage:
      ::PostQuitMessage(static_cast<int>(wparam));
      return 0;
    case WM_PAINT:
      self->OnPaint();
      return 0;
    case WM_CLOSE:
      self->OnClose();
      return 0;
    case WM_DPICHANGED: {
      // The new DPI is in wparam's low word; the suggested rectangle resizes the window for the
      // new monitor, and the repaint redraws at the new scale.
      self->dpi_ = LOWORD(wparam);
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOACTIVATE | SWP_NOZORDER);
      ::InvalidateRect(window, nullptr, TRUE);
      return 0;
    }
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace skarvel
