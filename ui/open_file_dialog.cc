/*
 * Fills the empty fields of an open-file request with defaults, shows the common open-file dialog
 * with fixed-size buffers, and returns the chosen path, or an empty string when nothing is chosen.
 */
#include "ui/open_file_dialog.h"

#include <commdlg.h>

#include "front_end/texts.h"
#include "platform/wide.h"

namespace skarvel {
namespace {

std::wstring ProgramFolder() {
  std::wstring path(32768, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// The dialog's buffers: 2047 spaces, room for 2048 characters with the NUL.
constexpr DWORD kBufferLength = 2048;

}  // namespace

std::wstring ShowOpenDialog(OpenDialogRequest& request) {
  if (request.initial_folder.empty()) request.initial_folder = ProgramFolder();
  if (request.title.empty()) request.title = WideFromUtf8(texts::kBrowseFilesTitle);
  if (request.filter.empty()) {
    // One description and pattern pair, joined by an embedded NUL character.
    request.filter = WideFromUtf8(texts::kAllFiles) + L'\0' + WideFromUtf8(texts::kAllPatterns);
  }

  std::wstring file(kBufferLength, L' ');
  std::wstring title(kBufferLength, L' ');
  file.back() = L'\0';
  title.back() = L'\0';
  // The dialog reads pairs until a double NUL: one ends the last pattern, the other ends the list.
  const std::wstring filter = request.filter + L'\0' + L'\0';
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = request.owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kBufferLength;
  dialog.lpstrFileTitle = title.data();
  dialog.nMaxFileTitle = kBufferLength;
  dialog.lpstrInitialDir = request.initial_folder.c_str();
  dialog.lpstrTitle = request.title.c_str();
  dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_LONGNAMES;
  if (request.file_must_exist) dialog.Flags |= OFN_FILEMUSTEXIST;
  if (request.path_must_exist) dialog.Flags |= OFN_PATHMUSTEXIST;
  if (request.multi_select) dialog.Flags |= OFN_ALLOWMULTISELECT;
  // On cancel or failure the request still keeps the defaults written into it above.
  if (!::GetOpenFileNameW(&dialog)) return L"";
  // The spaces that the dialog left after its NUL are dropped.
  return file.substr(0, file.find(L'\0'));
}

}  // namespace skarvel
