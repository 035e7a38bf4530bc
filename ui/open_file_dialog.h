// The standard open-file dialog.
#pragma once

#include <windows.h>

#include <string>

namespace skarvel {

struct OpenDialogRequest {
  std::wstring initial_folder;  // folder the dialog opens in
  HWND owner = nullptr;
  std::wstring title;
  std::wstring filter;  // description and pattern pairs, each but the last ended by a NUL
  bool multi_select = false;
  bool file_must_exist = false;
  bool path_must_exist = false;
};

// Shows the dialog and returns the chosen path, or an empty string when the
// user cancels or the dialog fails. Empty fields of the request are given
// their defaults, which are written back into it.
std::wstring ShowOpenDialog(OpenDialogRequest& request);

}  // namespace skarvel
