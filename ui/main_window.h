// The main window: a path box, Browse, Optimize and Exit.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/compact_file.h"
#include "platform/windows_file_system.h"
#include "ui/progress_window.h"

namespace skarvel {

class MainWindow {
 public:
  static constexpr wchar_t kClassName[] = L"SkarvelMain";

  explicit MainWindow(HINSTANCE instance) : instance_(instance) {}
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Shows the window and runs until it is closed; returns the exit status.
  int Run();

 private:
  template <typename Object>
  friend Object* WindowObject(HWND window, UINT message, LPARAM lparam);

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  void CreateControls();
  void Layout();
  void Place();
  void OnPaint();
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  void OnDropFiles(HDROP drop);
  void OnOptimizeClicked();
  void OnRunDone();
  void OnBrowseClicked();
  void OnExitClicked();
  void OnDestroy();

  int Twips(int twips) const { return MulDiv(twips, static_cast<int>(dpi_), 1440); }
  std::wstring PathText() const;
  void SetPathText(const std::wstring& text);
  void ShowSavings(const std::string& text);
  void HideSavings();
  void ShowMessage(const std::string& text, UINT icon);

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND path_label_ = nullptr;
  HWND path_box_ = nullptr;
  HWND browse_button_ = nullptr;
  HWND optimize_button_ = nullptr;
  HWND exit_button_ = nullptr;
  HFONT font_ = nullptr;
  HWND savings_tip_ = nullptr;
  std::wstring savings_text_;
  bool setting_text_ = false;  // the path box changes, but not by typing
  UINT dpi_ = 96;
  WindowsFileSystem file_system_;
  std::unique_ptr<ProgressWindow> progress_;
  // A run compacts on a thread of its own, the window disabled meanwhile; it
  // posts kRunDoneMessage when it is over, and its outcome is read then.
  static constexpr UINT kRunDoneMessage = WM_APP + 1;
  std::thread run_;
  Status run_status_;
  CompactReport run_report_;
};

}  // namespace skarvel
