// The standard open-file dialog.
#pragma once

#include <windows.h>

#include <string>

namespace skarvel {

struct OpenDialogRequest {
  std::wstring InitialDir;  // folder the dialog opens in
  HWND OwnerWindow = nullptr;
  std::wstring DialogTitle;
  std::wstring Filter;  // description and pattern pairs, each but the last ended by a NUL
  bool MultiSelect = false;
  bool FileMustExist = false;
  bool PathMustExist = false;
};

// Shows the dialog and returns the chosen path, or an empty string when the
// user cancels or the dialog fails. Empty fields of the request are given
// their defaults, which are written back into it.
std::wstring ShowOpenDialog(OpenDialogRequest& request);

}  // namespace skarvel
