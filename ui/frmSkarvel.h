// The main window, and the start-up that decides between command-line mode
// and window mode.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "app/real_file_system.h"
#include "ui/frmMAin.h"

namespace skarvel {

// Owns the main window, its five controls and its font, and runs either mode from Form_Load;
// copying is deleted because the window keeps a pointer to this object.
class frmSkarvel {
 public:
  static constexpr wchar_t kClassName[] = L"frmSkarvel";

  explicit frmSkarvel(HINSTANCE instance) : instance_(instance) {}
  ~frmSkarvel();
  frmSkarvel(const frmSkarvel&) = delete;
  frmSkarvel& operator=(const frmSkarvel&) = delete;

  // Runs the program and returns its exit status.
  int Form_Load();

 private:
  // FormOfWindow sets window_ at WM_NCCREATE, before CreateWindowExW returns.
  template <typename Form>
  friend Form* FormOfWindow(HWND window, UINT message, LPARAM lparam);

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  int RunCommandLineMode(const std::vector<std::string>& args);
  int RunWindowMode();

  void CreateControls();
  void Layout();
  void Place();
  void Form_Paint();
  void Form_DpiChanged(UINT dpi, const RECT& suggested);
  void Form_DropFiles(HDROP drop);
  void cmdOptimize_Click();
  void cmdReView_Click();
  void cmdExit_Click();
  void Form_Unload();

  // 1440 twips make an inch, so 720 twips are 48 px at 96 dpi and 72 px at 144 dpi.
  int Twips(int twips) const { return MulDiv(twips, static_cast<int>(dpi_), 1440); }
  std::wstring PathText() const;
  void SetPathText(const std::wstring& text);
  void ShowMessage(const std::string& text, UINT icon);

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND lblFilePath_ = nullptr;
  HWND txtFilePath_ = nullptr;
  HWND cmdReView_ = nullptr;
  HWND cmdOptimize_ = nullptr;
  HWND cmdExit_ = nullptr;
  HFONT font_ = nullptr;
  // 96 until RunWindowMode reads the primary monitor's DPI; WM_DPICHANGED updates it later.
  UINT dpi_ = 96;
  RealFileSystem file_system_;
  // Created on the first Optimize, then reused.
  std::unique_ptr<frmMAin> progress_;
};

}  // namespace skarvel
