#include <windows.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/native_file_system.h"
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

}  // namespace

std::string SystemErrorText(unsigned long error) {
  return SystemError(error);
}

namespace {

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
  Handle(Handle&& other) noexcept : handle_(other.Release()) {}
  Handle& operator=(Handle&& other) noexcept {
    if (valid()) ::CloseHandle(handle_);
    handle_ = other.Release();
    return *this;
  }
  HANDLE Release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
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

// Reads `length` bytes of the open file from where it stands.
Status ReadAll(HANDLE file, std::size_t length, const std::string& path, PaddedPage& page) {
  page = PaddedPage(length);
  std::size_t done = 0;
  while (done < length) {
    DWORD got = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(length - done, kChunk));
    if (!::ReadFile(file, page.Body() + done, chunk, &got, nullptr)) {
      return {Failure::kCannotRead, path, LastError()};
    }
    if (got == 0) break;
    done += got;
  }
  page.Resize(done);
  return {};
}

// A name beside `path` that begins with the file's own name and says whose it is.
std::wstring TempNameBeside(const std::wstring& path, std::mt19937_64& random) {
  wchar_t suffix[24];
  ::swprintf(suffix, 24, L"%016llx", static_cast<unsigned long long>(random()));
  return path + L".skarvel-" + suffix + L".tmp";
}

bool IsBusy(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// What tells one state of a file from another: which file it is, its size
// and when it was last written.
struct FileState {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  DWORD size_high = 0;
  DWORD size_low = 0;
  FILETIME written{};

  static bool Of(HANDLE file, FileState* state) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return false;
    *state = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
              info.nFileSizeHigh,        info.nFileSizeLow,   info.ftLastWriteTime};
    return true;
  }
  bool operator==(const FileState& other) const {
    return volume == other.volume && index_high == other.index_high &&
           index_low == other.index_low && size_high == other.size_high &&
           size_low == other.size_low && written.dwLowDateTime == other.written.dwLowDateTime &&
           written.dwHighDateTime == other.written.dwHighDateTime;
  }
};

// A path without the "\\?\" that lifts the length limit, as people write it.
std::wstring WithoutPrefix(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// Marks an open file to be deleted when its last handle closes, or takes the
// mark away. A file so marked goes even when the program is ended from
// outside, by Ctrl+C or the progress window's close.
bool MarkForDeletion(HANDLE file, bool delete_it) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = delete_it ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// Writes `data` to a new file named after `beside`, next to it, and leaves it
// open in `file`, marked to go when closed. `path` names the file in failures.
Status WriteNewFileBeside(const std::wstring& beside, std::string_view data,
                          const std::string& path, std::mt19937_64& random, Handle* file,
                          std::wstring* temp) {
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    *temp = TempNameBeside(beside, random);
    created = ::CreateFileW(temp->c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (created == INVALID_HANDLE_VALUE) return {Failure::kCannotWrite, path, LastError()};
  *file = Handle(created);
  MarkForDeletion(file->get(), true);
  for (std::size_t done = 0; done < data.size();) {
    DWORD put = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, kChunk));
    if (!::WriteFile(file->get(), data.data() + done, chunk, &put, nullptr)) {
      return {Failure::kCannotWrite, path, LastError()};
    }
    done += put;
  }
  return {};
}

// Whether a file has the name `name`.
bool Exists(const std::wstring& name) {
  return ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether the file named `name` is the one `state` was taken of.
bool IsFile(const std::wstring& name, const FileState& state) {
  Handle file(::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr));
  FileState now;
  return file.valid() && FileState::Of(file.get(), &now) && now.volume == state.volume &&
         now.index_high == state.index_high && now.index_low == state.index_low;
}

bool IsMomentary(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

class WindowsOpenedFile final : public OpenedFile {
 public:
  WindowsOpenedFile(std::string path, std::wstring real_path, HANDLE file, const FileState& state,
                    StopGate& gate, ReplaceCalls& calls)
      : path_(std::move(path)),
        real_path_(std::move(real_path)),
        file_(file),
        state_(state),
        gate_(gate),
        calls_(calls),
        random_(std::random_device{}() ^ ::GetTickCount64()) {}

  ~WindowsOpenedFile() override {
    if (!replacement_path_.empty() && !replacement_.valid()) {
      ::DeleteFileW(replacement_path_.c_str());
    }
  }

  Status Read(PaddedPage& page, std::size_t most) override {
    ::SetFilePointer(file_.get(), 0, nullptr, FILE_BEGIN);
    return ReadAll(file_.get(), static_cast<std::size_t>(std::min<std::uint64_t>(Size(), most)),
                   path_, page);
  }

  std::uint64_t Size() const override {
    return (std::uint64_t{state_.size_high} << 32) | state_.size_low;
  }

  // A backup is read as it is, never what a link at its name leads to.
  Status ReadBackup(const std::string& backup_path, PaddedPage& page) override {
    Handle backup(::CreateFileW(ExtendedPath(backup_path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!backup.valid()) {
      const DWORD error = ::GetLastError();
      if (IsMissing(error)) return {Failure::kNotFound, backup_path};
      return {Failure::kCannotRead, backup_path, SystemError(error)};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(backup.get(), &info)) {
      return {Failure::kCannotRead, backup_path, LastError()};
    }
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT) ||
        ::GetFileType(backup.get()) != FILE_TYPE_DISK) {
      return {Failure::kNotRegularFile, backup_path};
    }
    backup_written_ = info.ftLastWriteTime;
    backup_accessed_ = info.ftLastAccessTime;
    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    return ReadAll(backup.get(), static_cast<std::size_t>(size), backup_path, page);
  }

  Status WriteRestoration(std::string_view data) override {
    if (Status written = WriteReplacement(data); !written.ok()) return written;
    if (!::SetFileTime(replacement_.get(), nullptr, &backup_accessed_, &backup_written_)) {
      return {Failure::kCannotWrite, path_, LastError()};
    }
    return {};
  }

  Status WriteReplacement(std::string_view data) override {
    Handle file(INVALID_HANDLE_VALUE);
    if (Status written =
            WriteNewFileBeside(real_path_, data, path_, random_, &file, &replacement_path_);
        !written.ok()) {
      return written;
    }
    replacement_ = std::move(file);
    return {};
  }

  Status CheckUnchanged() override {
    Handle now(::CreateFileW(real_path_.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr));
    FileState state;
    if (!now.valid() || !FileState::Of(now.get(), &state) || !(state == state_)) {
      return {Failure::kChangedDuringRun, path_};
    }
    return {};
  }

  // Another name for the file where the file system has them, a copy
  // elsewhere; either way made under a temporary name first, so that a
  // failure leaves an older backup as it was.
  Status MakeBackup(const std::string& backup_path) override {
    Status status{Failure::kCannotBackUp, backup_path, SystemError(ERROR_OPERATION_ABORTED)};
    gate_.Pass([&] { status = MakeBackupNow(backup_path); });
    return status;
  }

  Status Replace(const std::string& backup_path) override {
    Status status{Failure::kCannotReplace, path_, SystemError(ERROR_OPERATION_ABORTED)};
    gate_.Pass([&] { status = ReplaceNow(backup_path); });
    return status;
  }

 private:
  Status MakeBackupNow(const std::string& backup_path) {
    const std::wstring target = ExtendedPath(backup_path);
    const std::wstring temp = TempNameBeside(target, random_);
    if (!::CreateHardLinkW(temp.c_str(), real_path_.c_str(), nullptr) &&
        !::CopyFileW(real_path_.c_str(), temp.c_str(), TRUE)) {
      return {Failure::kCannotBackUp, backup_path, LastError()};
    }
    if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      const std::string reason = LastError();
      ::DeleteFileW(temp.c_str());
      return {Failure::kCannotBackUp, backup_path, reason};
    }
    return {};
  }

  // ReplaceFileW keeps the file's attributes, access-control list, creation
  // time and alternate data streams on the replacement, and makes the backup
  // of the original in the same step.
  Status ReplaceNow(const std::string& backup_path) {
    const std::wstring backup = backup_path.empty() ? std::wstring() : ExtendedPath(backup_path);
    // Windows' ReplaceFileW carries the attributes and creation time over by
    // itself; Wine's does not, so they are given to the replacement first.
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(file_.get(), FileBasicInfo, &basic, sizeof basic)) {
      basic.LastWriteTime.QuadPart = 0;  // 0 leaves a time as it is
      basic.ChangeTime.QuadPart = 0;
      basic.LastAccessTime.QuadPart = 0;
      ::SetFileInformationByHandle(replacement_.get(), FileBasicInfo, &basic, sizeof basic);
    }
    // The data on disk before the replacement takes the name: after a power
    // loss the name holds the old file or the whole new one.
    if (!::FlushFileBuffers(replacement_.get()) || !MarkForDeletion(replacement_.get(), false) ||
        !replacement_.Close()) {
      return {Failure::kCannotWrite, path_, LastError()};
    }
    // An older backup is moved aside first, since ReplaceFileW will not
    // replace it, and comes back if the replace fails.
    std::wstring older;
    const DWORD attributes =
        backup.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(backup.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      older = TempNameBeside(backup, random_);
      if ((attributes & FILE_ATTRIBUTE_READONLY) ||
          !calls_.MoveFile(backup.c_str(), older.c_str(), 0)) {
        return {Failure::kCannotBackUp, backup_path,
                SystemError(attributes & FILE_ATTRIBUTE_READONLY ? ERROR_ACCESS_DENIED
                                                                 : ::GetLastError())};
      }
    }
    // The file taken out of the name is always kept for a moment, under a
    // name of its own where no backup is wanted, to tell whether it is the
    // file that was read.
    const std::wstring replaced = backup.empty() ? TempNameBeside(real_path_, random_) : backup;
    file_.Close();  // the run's hold on the file ends with the replace
    DWORD error = ERROR_SUCCESS;
    // A virus scanner or indexer may hold a fresh file for a moment.
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (attempt > 0) ::Sleep(100 * attempt);
      if (calls_.ReplaceFile(real_path_.c_str(), replacement_path_.c_str(), replaced.c_str(),
                             REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS |
                                 REPLACEFILE_IGNORE_ACL_ERRORS)) {
        error = ERROR_SUCCESS;
        break;
      }
      error = ::GetLastError();
      if (!IsMomentary(error) || !Exists(real_path_) || !Exists(replacement_path_)) break;
    }
    if (error != ERROR_SUCCESS) return Recover(error, backup, replaced, older);
    if (!IsFile(replaced, state_)) {
      // Another program saved the file under its name since it was read:
      // its file goes back there.
      if (calls_.MoveFile(replaced.c_str(), real_path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        Restore(older, backup);
        replacement_path_.clear();
        return {Failure::kChangedDuringRun, path_};
      }
    }
    if (backup.empty()) ::DeleteFileW(replaced.c_str());
    if (!older.empty()) ::DeleteFileW(older.c_str());
    replacement_path_.clear();
    return {};
  }

  // An older backup moved aside goes back to its name, where that is free.
  void Restore(const std::wstring& older, const std::wstring& backup) {
    if (!older.empty()) calls_.MoveFile(older.c_str(), backup.c_str(), 0);
  }

  // After a failed ReplaceFileW: looks at what is on disk, puts the
  // compacted copy or the original under the page's name, and says what
  // happened. The only copy of the page's text is never deleted.
  Status Recover(DWORD error, const std::wstring& backup, const std::wstring& replaced,
                 const std::wstring& older) {
    const std::string reason = SystemError(error);
    if (Exists(real_path_)) {
      // The page is as it was. ReplaceFileW may have left the original's
      // copy at the backup's name only when the page's name is empty.
      ::DeleteFileW(replacement_path_.c_str());
      replacement_path_.clear();
      Restore(older, backup);
      return {Failure::kCannotReplace, path_, reason};
    }
    // The name is empty: ReplaceFileW moved the original away and stopped.
    const bool original_kept = Exists(replaced) && IsFile(replaced, state_);
    if (Exists(replacement_path_) &&
        calls_.MoveFile(replacement_path_.c_str(), real_path_.c_str(), 0)) {
      // The compacted copy is in place after all.
      replacement_path_.clear();
      if (original_kept) {
        if (backup.empty()) ::DeleteFileW(replaced.c_str());
        if (!older.empty()) ::DeleteFileW(older.c_str());
        return {};
      }
      Restore(older, backup);
      if (backup.empty()) return {};
      return {Failure::kBackupLost, path_, reason};
    }
    if (original_kept && calls_.MoveFile(replaced.c_str(), real_path_.c_str(), 0)) {
      ::DeleteFileW(replacement_path_.c_str());
      replacement_path_.clear();
      Restore(older, backup);
      return {Failure::kCannotReplace, path_, reason};
    }
    // Nothing could go back under the name: where the text is now is said,
    // and neither copy is removed.
    const std::wstring& kept = original_kept ? replaced : replacement_path_;
    replacement_path_.clear();
    return {Failure::kLeftAside, path_, Utf8FromWide(WithoutPrefix(kept))};
  }

 private:
  const std::string path_;        // as the user gave it
  const std::wstring real_path_;  // the file itself, where a link leads
  Handle file_;                   // open for the run, shared with no other writer
  const FileState state_;         // the file as it was read
  StopGate& gate_;
  ReplaceCalls& calls_;
  std::wstring replacement_path_;
  Handle replacement_{INVALID_HANDLE_VALUE};
  std::mt19937_64 random_;
  FILETIME backup_written_{};
  FILETIME backup_accessed_{};
};

// The attributes of the file `name` (given by the user as `path`); fails with
// kNotFound, kIsFolder or kCannotRead.
Status FileAttributes(const std::wstring& name, const std::string& path, DWORD* attributes) {
  *attributes = ::GetFileAttributesW(name.c_str());
  if (*attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (IsMissing(error)) return {Failure::kNotFound, path};
    return {Failure::kCannotRead, path, SystemError(error)};
  }
  if (*attributes & FILE_ATTRIBUTE_DIRECTORY) return {Failure::kIsFolder, path};
  return {};
}

}  // namespace

Status WindowsFileSystem::Open(const std::string& path, const FoundFile* found,
                               std::unique_ptr<OpenedFile>* file) {
  (void)found;  // the walk here finds no identities
  const std::wstring name = ExtendedPath(path);
  DWORD attributes = 0;
  if (Status found = FileAttributes(name, path, &attributes); !found.ok()) return found;
  // A link's own attributes say nothing of its target: open it to see.
  Handle opened(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!opened.valid()) {
    const DWORD error = ::GetLastError();
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsMissing(error)) {
      return {Failure::kDanglingLink, path};
    }
    if (IsBusy(error)) return {Failure::kBusy, path};
    const DWORD target = ::GetFileAttributesW(name.c_str());
    if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY)) {
      return {Failure::kReadOnly, path};
    }
    Handle readable(::CreateFileW(name.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (readable.valid()) return {Failure::kCannotWrite, path, SystemError(error)};
    return {Failure::kCannotRead, path, SystemError(error)};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  FileState state;
  if (!::GetFileInformationByHandle(opened.get(), &info) || !FileState::Of(opened.get(), &state)) {
    return {Failure::kCannotRead, path, LastError()};
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {Failure::kIsFolder, path};
  if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return {Failure::kReadOnly, path};
  // The file itself, with its name as the file system stores it.
  std::wstring real_path(32768, L'\0');
  const DWORD length = ::GetFinalPathNameByHandleW(opened.get(), real_path.data(),
                                                   static_cast<DWORD>(real_path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= real_path.size()) {
    real_path = ExtendedPath(StoredPath(path));
  } else {
    real_path.resize(length);
  }
  *file = std::make_unique<WindowsOpenedFile>(path, real_path, opened.get(), state, gate_, calls_);
  opened.Release();
  return {};
}

Status WindowsFileSystem::ReadFile(const std::string& path, PaddedPage& page) {
  const std::wstring name = ExtendedPath(path);
  DWORD attributes = 0;
  if (Status found = FileAttributes(name, path, &attributes); !found.ok()) return found;
  Handle file(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER size{};
  if (!file.valid() || !::GetFileSizeEx(file.get(), &size)) {
    const DWORD error = ::GetLastError();
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsMissing(error)) {
      return {Failure::kDanglingLink, path};
    }
    return {Failure::kCannotRead, path, SystemError(error)};
  }
  return ReadAll(file.get(), static_cast<std::size_t>(size.QuadPart), path, page);
}

Status WindowsFileSystem::WriteCopyOf(const std::string& model, const std::string& path,
                                      std::string_view data) {
  if (Status written = WriteFile(path, data); !written.ok()) return written;
  // Then the model's times; its attributes but for those of the file system's own.
  WIN32_FILE_ATTRIBUTE_DATA from{};
  if (!::GetFileAttributesExW(ExtendedPath(model).c_str(), GetFileExInfoStandard, &from)) {
    return {Failure::kCannotRead, model, SystemErrorText(::GetLastError())};
  }
  const HANDLE copy = ::CreateFileW(ExtendedPath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (copy == INVALID_HANDLE_VALUE) {
    return {Failure::kCannotWrite, path, SystemErrorText(::GetLastError())};
  }
  const bool timed =
      ::SetFileTime(copy, nullptr, &from.ftLastAccessTime, &from.ftLastWriteTime) != 0;
  const DWORD error = ::GetLastError();
  ::CloseHandle(copy);
  if (!timed) return {Failure::kCannotWrite, path, SystemErrorText(error)};
  const DWORD kept = from.dwFileAttributes &
                     (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  ::SetFileAttributesW(ExtendedPath(path).c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
  return {};
}

Status WindowsFileSystem::MakeFolders(const std::string& path) {
  // Each folder from the top down; the drive or share is there already.
  const std::wstring full = ExtendedPath(path);
  for (std::size_t at = full.find_first_of(L"\\/", 4); at != std::wstring::npos;
       at = full.find_first_of(L"\\/", at + 1)) {
    ::CreateDirectoryW(full.substr(0, at).c_str(), nullptr);
  }
  if (!::CreateDirectoryW(full.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return {Failure::kCannotBackUp, path, SystemErrorText(::GetLastError())};
  }
  return {};
}

Status WindowsFileSystem::RemoveFile(const std::string& path) {
  if (!::DeleteFileW(ExtendedPath(path).c_str())) {
    return {Failure::kCannotWrite, path, SystemErrorText(::GetLastError())};
  }
  return {};
}

Status WindowsFileSystem::WriteFile(const std::string& path, std::string_view data) {
  // Through a link, to the file it leads to; the link stays.
  std::wstring name = ExtendedPath(path);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    FileIdentity identity;
    if (Status found = Identify(path, &identity); !found.ok()) return found;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {Failure::kIsFolder, path};
    if (!identity.regular) return {Failure::kNotRegularFile, path};
    std::string resolved;
    if (Status found = ResolvePath(path, &resolved); !found.ok()) return found;
    name = ExtendedPath(resolved);
  }
  std::mt19937_64 random(std::random_device{}() ^ ::GetTickCount64());
  Handle file(INVALID_HANDLE_VALUE);
  std::wstring temp;
  if (Status written = WriteNewFileBeside(name, data, path, random, &file, &temp); !written.ok()) {
    return written;
  }
  if (!MarkForDeletion(file.get(), false) || !file.Close()) {
    const std::string reason = LastError();
    ::DeleteFileW(temp.c_str());
    return {Failure::kCannotWrite, path, reason};
  }
  if (!::MoveFileExW(temp.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const std::string reason = LastError();
    ::DeleteFileW(temp.c_str());
    return {Failure::kCannotWrite, path, reason};
  }
  return {};
}

bool WindowsFileSystem::IsFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(ExtendedPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// The file or folder at `name` opened for its information only; links followed.
Handle OpenForInformation(const std::wstring& name) {
  return Handle(::CreateFileW(name.c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

Status OpenFailure(const std::wstring& name, const std::string& path) {
  const DWORD error = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      IsMissing(error)) {
    return {Failure::kDanglingLink, path};
  }
  if (IsMissing(error)) return {Failure::kNotFound, path};
  return {Failure::kCannotRead, path, SystemError(error)};
}

}  // namespace

Status WindowsFileSystem::Identify(const std::string& path, FileIdentity* identity) {
  const std::wstring name = ExtendedPath(path);
  const Handle file = OpenForInformation(name);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid()) return OpenFailure(name, path);
  if (!::GetFileInformationByHandle(file.get(), &info)) {
    return {Failure::kCannotRead, path, LastError()};
  }
  *identity = {info.dwVolumeSerialNumber,
               (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
               !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                   ::GetFileType(file.get()) == FILE_TYPE_DISK};
  return {};
}

Status WindowsFileSystem::ResolvePath(const std::string& path, std::string* resolved) {
  const std::wstring name = ExtendedPath(path);
  const Handle file = OpenForInformation(name);
  if (!file.valid()) return OpenFailure(name, path);
  std::wstring final_path(32768, L'\0');
  const DWORD length = ::GetFinalPathNameByHandleW(file.get(), final_path.data(),
                                                   static_cast<DWORD>(final_path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= final_path.size()) {
    return {Failure::kCannotRead, path, LastError()};
  }
  final_path.resize(length);
  *resolved = Utf8FromWide(WithoutPrefix(final_path));
  return {};
}

Status WindowsFileSystem::ListFolder(const std::string& path, const FileIdentity* expected,
                                     FolderListing* listing) {
  (void)expected;  // the listing tells no identities, so none is expected
  std::vector<FolderEntry>* entries = &listing->entries;
  const std::wstring folder = ExtendedPath(path);
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {Failure::kCannotRead, path, LastError()};
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool link = found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    FolderEntry::Kind kind = FolderEntry::Kind::kFile;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A link to a folder is not walked into.
      kind = link ? FolderEntry::Kind::kFolderLink : FolderEntry::Kind::kFolder;
    }
    entries->push_back({Utf8FromWide(name), kind, link, {}});
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return {};
}

bool WindowsFileSystem::Exists(const std::string& path) {
  return ::GetFileAttributesW(ExtendedPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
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

std::unique_ptr<FileSystem> MakeNativeFileSystem(TempFiles&) {
  return std::make_unique<WindowsFileSystem>();
}

}  // namespace skarvel
