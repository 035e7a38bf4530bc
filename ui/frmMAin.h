// The progress window: a small borderless window beside the pointer with a
// row of up to ten blocks in a frame.
#pragma once

#include <windows.h>

#include "engine/progress.h"

namespace skarvel {

class frmMAin final : public ProgressDisplay {
 public:
  static constexpr wchar_t kClassName[] = L"frmMAin";

  explicit frmMAin(HINSTANCE instance) : instance_(instance) {}
  ~frmMAin() override;
  frmMAin(const frmMAin&) = delete;
  frmMAin& operator=(const frmMAin&) = delete;

  void Show() override;
  void DrawBlock(int block) override;
  void Hide() override;
  void PumpEvents() override;

 private:
  template <typename Form>
  friend Form* FormOfWindow(HWND window, UINT message, LPARAM lparam);

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  void Form_Load();
  void Place();
  void Form_Paint();
  void Form_Unload();
  void Pump();
  int Scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }

  HINSTANCE instance_;
  HWND window_ = nullptr;
  UINT dpi_ = 96;
  int blocks_ = 0;
  ULONGLONG last_pump_ = 0;
};

}  // namespace skarvel
