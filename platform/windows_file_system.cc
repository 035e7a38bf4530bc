#include <windows.h>

#include <random>
#include <string>

#include "platform/wide.h"
#include "platform/windows_file_system.h"

namespace skarvel {
namespace {

// The system's own text for an error, in the user's language.
std::string SystemError(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length ? std::wstring(text, length) : L"";
  ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  if (message.empty()) return std::to_string(error);
  return Utf8FromWide(message);
}

std::string LastError() {
  return SystemError(::GetLastError());
}

// The full path in its extended form, which lifts the MAX_PATH limit; "/"
// and "\" both separate folders.
std::wstring ExtendedPath(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring FolderOf(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::wstring TempNameBeside(const std::wstring& path) {
  static std::mt19937_64 random{std::random_device{}() ^ ::GetTickCount64()};
  wchar_t suffix[24];
  ::swprintf(suffix, 24, L"%016llx", static_cast<unsigned long long>(random()));
  return FolderOf(path) + L".skarvel-" + suffix + L".tmp";
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Close() {
    const bool closed = ::CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// Files are read and written a megabyte at a time: under Wine one call for a
// whole large file is several times slower.
constexpr std::size_t kChunk = 1 << 20;

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH || error == ERROR_BAD_PATHNAME;
}

}  // namespace

Status WindowsFileSystem::ReadFile(const std::string& path, WorkBuffer& buffer, std::size_t head,
                                   std::size_t tail) {
  const std::wstring name = ExtendedPath(path);
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (!::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &attributes)) {
    const DWORD error = ::GetLastError();
    if (IsMissing(error)) return {Failure::kNotFound, path};
    return {Failure::kCannotRead, path, SystemError(error)};
  }
  if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {Failure::kIsFolder, path};
  if (attributes.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
    return {Failure::kCannotRead, path, SystemError(ERROR_ACCESS_DENIED)};
  }
  // Opened for writing too: a file that cannot be written cannot be compacted.
  Handle file(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER size{};
  if (!file.valid() || !::GetFileSizeEx(file.get(), &size)) {
    return {Failure::kCannotRead, path, LastError()};
  }
  const auto length = static_cast<std::size_t>(size.QuadPart);
  buffer.data = std::make_unique_for_overwrite<char[]>(head + length + tail);
  std::size_t done = 0;
  while (done < length) {
    DWORD got = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(length - done, kChunk));
    if (!::ReadFile(file.get(), buffer.data.get() + head + done, chunk, &got, nullptr)) {
      return {Failure::kCannotRead, path, LastError()};
    }
    if (got == 0) break;
    done += got;
  }
  buffer.size = head + done + tail;
  return {};
}

Status WindowsFileSystem::WriteTempBeside(const std::string& path, std::string_view data,
                                          std::string* temp_path) {
  const std::wstring name = ExtendedPath(path);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  std::wstring temp;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temp = TempNameBeside(name);
    created = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  Handle file(created);
  if (!file.valid()) return {Failure::kCannotWrite, path, LastError()};
  std::string reason;
  bool written = true;
  for (std::size_t done = 0; written && done < data.size();) {
    DWORD put = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, kChunk));
    written = ::WriteFile(file.get(), data.data() + done, chunk, &put, nullptr) != 0;
    done += put;
  }
  if (!written) reason = LastError();
  if (!file.Close() && written) {
    reason = LastError();
    written = false;
  }
  if (!written) {
    ::DeleteFileW(temp.c_str());
    return {Failure::kCannotWrite, path, reason};
  }
  // The new file keeps the original's attributes (hidden, archive and so on).
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    ::SetFileAttributesW(temp.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  *temp_path = Utf8FromWide(temp);
  return {};
}

Status WindowsFileSystem::MakeBackup(const std::string& from, const std::string& to) {
  const std::wstring source = ExtendedPath(from);
  const std::wstring target = ExtendedPath(to);
  const std::wstring temp = TempNameBeside(target);
  // Another name for the untouched file where the file system has them, a copy elsewhere.
  if (!::CreateHardLinkW(temp.c_str(), source.c_str(), nullptr) &&
      !::CopyFileW(source.c_str(), temp.c_str(), TRUE)) {
    return {Failure::kCannotBackUp, to, LastError()};
  }
  if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const std::string reason = LastError();
    ::DeleteFileW(temp.c_str());
    return {Failure::kCannotBackUp, to, reason};
  }
  return {};
}

Status WindowsFileSystem::ReplaceFile(const std::string& from, const std::string& to) {
  // The file keeps its name as stored, whatever letter case or short name it was given by.
  const std::wstring target = ExtendedPath(StoredPath(to));
  if (!::MoveFileExW(WideFromUtf8(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return {Failure::kCannotReplace, to, LastError()};
  }
  return {};
}

void WindowsFileSystem::RemoveFile(const std::string& path) {
  ::DeleteFileW(WideFromUtf8(path).c_str());
}

std::string StoredPath(const std::string& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(ExtendedPath(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return path;
  ::FindClose(search);
  const std::size_t name = path.find_last_of("\\/") + 1;
  return path.substr(0, name) + Utf8FromWide(found.cFileName);
}

bool IsExistingFile(const std::string& path) {
  if (path.find_first_of("*?") != std::string::npos) return false;
  const DWORD attributes = ::GetFileAttributesW(ExtendedPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace skarvel
