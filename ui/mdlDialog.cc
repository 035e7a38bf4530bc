/*
 * Fills the empty fields of an open-file request with defaults, runs the common open-file dialog
 * with fixed-size buffers, and returns the chosen path, or an empty string when nothing is chosen.
 */
#include "ui/mdlDialog.h"

#include <commdlg.h>

#include "app/wide_win.h"
#include "engine/texts.h"

namespace skarvel {
namespace {

// The running program's folder with its trailing separator: the length GetModuleFileNameW returns
// trims the large buffer, and everything after the last backslash or slash is cut, so
// C:\Tools\app.exe gives C:\Tools\.
std::wstring ProgramFolder() {
  std::wstring path(32768, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// The dialog's buffers: 2047 spaces, room for 2048 characters with the NUL.
constexpr DWORD kBufferLength = 2048;

}  // namespace

std::wstring ShowOpenDialog(OpenDialogRequest& request) {
  if (request.InitialDir.empty()) request.InitialDir = ProgramFolder();
  if (request.DialogTitle.empty()) request.DialogTitle = WideFromUtf8(texts::kBrowseFilesTitle);
  if (request.Filter.empty()) {
    // One description and pattern pair, joined by an embedded NUL character.
    request.Filter = WideFromUtf8(texts::kAllFiles) + L'\0' + WideFromUtf8(texts::kAllPatterns);
  }

  std::wstring file(kBufferLength, L' ');
  std::wstring title(kBufferLength, L' ');
  file.back() = L'\0';
  title.back() = L'\0';
  // The pair list must end in two NULs: one closes the last pattern, one closes the list, both
  // inside the string's length.
  const std::wstring filter = request.Filter + L'\0' + L'\0';
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = request.OwnerWindow;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kBufferLength;
  dialog.lpstrFileTitle = title.data();
  dialog.nMaxFileTitle = kBufferLength;
  dialog.lpstrInitialDir = request.InitialDir.c_str();
  dialog.lpstrTitle = request.DialogTitle.c_str();
  dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_LONGNAMES;
  if (request.FileMustExist) dialog.Flags |= OFN_FILEMUSTEXIST;
  if (request.PathMustExist) dialog.Flags |= OFN_PATHMUSTEXIST;
  if (request.MultiSelect) dialog.Flags |= OFN_ALLOWMULTISELECT;
  // On cancel or failure the request still keeps the defaults written into it above.
  if (!::GetOpenFileNameW(&dialog)) return L"";
  // The spaces that the dialog left after its NUL are dropped.
  return file.substr(0, file.find(L'\0'));
}

}  // namespace skarvel
