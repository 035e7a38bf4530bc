// The Windows calls that put a replacement in place, behind an interface so
// that tests can make them fail as Windows does: part of the way, or because
// another program (a virus scanner) holds a file for a moment.
#pragma once

#include <windows.h>

namespace skarvel {

class ReplaceCalls {
 public:
  virtual ~ReplaceCalls() = default;
  // As ReplaceFileW and MoveFileExW, with the same results and last errors.
  virtual BOOL ReplaceFile(const wchar_t* replaced, const wchar_t* replacement,
                           const wchar_t* backup, DWORD flags) {
    return ::ReplaceFileW(replaced, replacement, backup, flags, nullptr, nullptr);
  }
  virtual BOOL MoveFile(const wchar_t* from, const wchar_t* to, DWORD flags) {
    return ::MoveFileExW(from, to, flags);
  }
};

}  // namespace skarvel
