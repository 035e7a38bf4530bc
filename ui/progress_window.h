// The progress window: a small borderless window beside the pointer with a
// row of up to ten blocks in a frame.
#pragma once

#include <windows.h>

#include "engine/progress.h"

namespace skarvel {

class ProgressWindow final : public ProgressDisplay {
 public:
  static constexpr wchar_t kClassName[] = L"SkarvelProgress";

  explicit ProgressWindow(HINSTANCE instance) : instance_(instance) {}
  ~ProgressWindow() override;
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  void Show() override;
  void DrawBlock(int block) override;
  void Hide() override;
  void PumpEvents() override;

 private:
  template <typename Object>
  friend Object* WindowObject(HWND window, UINT message, LPARAM lparam);

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  void Create();
  void Place();
  void OnPaint();
  void OnClose();
  void Pump();
  int Scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }

  HINSTANCE instance_;
  HWND window_ = nullptr;
  UINT dpi_ = 96;
  int blocks_ = 0;
  ULONGLONG last_pump_ = 0;
};

}  // namespace skarvel
