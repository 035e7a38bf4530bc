// The progress window: a small borderless window beside the pointer with a
// row of up to ten blocks in a frame.
//
// Its window belongs to the thread that makes it, whose message loop draws
// it; the run that it shows goes on in another thread, whose calls post what
// they say to the window and return at once.
#pragma once

#include <windows.h>

#include "engine/progress.h"

namespace skarvel {

class ProgressWindow final : public ProgressDisplay {
 public:
  static constexpr wchar_t kClassName[] = L"SkarvelProgress";

  explicit ProgressWindow(HINSTANCE instance);
  ~ProgressWindow() override;
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  void Show() override;
  void DrawBlock(int block) override;
  void Hide() override;

  // Ends the message loop of the window's thread with `exit_code`, once
  // what was posted before is drawn.
  void Quit(int exit_code);

 private:
  template <typename Object>
  friend Object* WindowObject(HWND window, UINT message, LPARAM lparam);

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  enum : UINT {
    kShowMessage = WM_APP + 1,
    kDrawMessage,  // wparam: the block
    kHideMessage,
    kQuitMessage,  // wparam: the exit code
  };

  void Place();
  void OnShow();
  void OnDraw(int block);
  void OnPaint();
  void OnClose();
  int Scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }

  HINSTANCE instance_;
  HWND window_ = nullptr;
  UINT dpi_ = 96;
  int blocks_ = 0;
};

}  // namespace skarvel
