#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/native_file_system.h"

namespace skarvel {
namespace {

std::string SystemError(int error) {
  return std::strerror(error);
}

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes the file; false when what was written did not all reach it.
  bool Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const char* data, std::size_t size, int* error) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, std::min<std::size_t>(size, 1 << 30));
    if (written < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Copies the whole of `from`, from its start, to `to`.
bool CopyContents(int from, int to, int* error) {
  off_t offset = 0;
  for (;;) {
    const ssize_t copied = ::copy_file_range(from, &offset, to, nullptr, 1 << 30, 0);
    if (copied == 0) return true;
    if (copied > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
    *error = errno;
    return false;
  }
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    offset += got;
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got), error)) return false;
  }
}

// Gives the file `to` the owner and group of `model` where the system lets
// this program do so, its permission bits, and its extended attributes (its
// access-control lists among them).
void CopyMetadata(int from, const struct stat& model, int to) {
  if (::fchown(to, model.st_uid, model.st_gid) != 0) {
    (void)::fchown(to, static_cast<uid_t>(-1), model.st_gid);
  }
  ::fchmod(to, model.st_mode & 07777);
  const ssize_t length = ::flistxattr(from, nullptr, 0);
  if (length <= 0) return;
  std::vector<char> names(static_cast<std::size_t>(length));
  const ssize_t listed = ::flistxattr(from, names.data(), names.size());
  std::vector<char> value;
  for (ssize_t at = 0; at < listed; at += static_cast<ssize_t>(std::strlen(&names[at])) + 1) {
    const char* name = &names[static_cast<std::size_t>(at)];
    const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
    if (size < 0) continue;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
    if (got >= 0) ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0);
  }
}

// Reads `size` bytes of the open file `fd` from its start.
Status ReadAll(int fd, std::size_t size, const std::string& path, PaddedPage& page) {
  page = PaddedPage(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, page.Body() + done, size - done, static_cast<off_t>(done));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return {Failure::kCannotRead, path, SystemError(errno)};
    }
    done += static_cast<std::size_t>(got);
  }
  page.Resize(done);
  return {};
}

// The longest name a folder takes on the systems this runs on.
constexpr std::size_t kLongestName = 255;

// A name beside `near` for a file of this program's: the name of `near`,
// shortened where it must be so that `suffix` fits, then `suffix`. A name
// that fits as the page's or its backup's always has a temporary name.
std::string NameBeside(const std::string& near, std::string_view suffix) {
  std::string name = NameOf(near);
  if (name.size() + suffix.size() > kLongestName) name.resize(kLongestName - suffix.size());
  return FolderOf(near) + name + std::string(suffix);
}

// A new file beside `near`, whose name begins with the name of `near` and
// says it is this program's. It is listed with the run's temporary files, and
// removed again unless RenameTo puts it in place.
class TempFile {
 public:
  TempFile(const std::string& near, TempFiles& temp_files)
      : path_(NameBeside(near, ".skarvel-XXXXXX")), temp_files_(temp_files) {
    fd_ = UniqueFd(temp_files_.Create(path_));
  }
  ~TempFile() {
    if (fd_.valid() || (created_ && !kept_)) Remove();
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool valid() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }

  bool Close() {
    created_ = true;
    return fd_.Close();
  }

  // Puts the file in place of `to`.
  bool RenameTo(const std::string& to) {
    if (::rename(path_.c_str(), to.c_str()) != 0) return false;
    kept_ = true;
    temp_files_.Forget(path_);
    return true;
  }

  enum class Exchange { kDone, kUnsupported, kFailed };

  // Trades names with `to` in one step, where the system and the file system
  // can: afterwards this file's name holds what `to` held, and `expected`
  // says whether that was the file the run read. If it was not, the names
  // are traded back, and this file is removed as on any failure.
  Exchange ExchangeWith(const std::string& to, const struct stat& expected) {
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) {
      return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ? Exchange::kUnsupported
                                                                       : Exchange::kFailed;
    }
    struct stat out {};
    if (::lstat(path_.c_str(), &out) == 0 && out.st_dev == expected.st_dev &&
        out.st_ino == expected.st_ino) {
      ::unlink(path_.c_str());  // the file read, which its backup keeps
      kept_ = true;
      temp_files_.Forget(path_);
      return Exchange::kDone;
    }
    // Another program put a file of its own under the name meanwhile.
    ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
    errno = ESTALE;
    return Exchange::kFailed;
#else
    (void)to;
    (void)expected;
    return Exchange::kUnsupported;
#endif
  }

 private:
  void Remove() {
    ::unlink(path_.c_str());
    temp_files_.Forget(path_);
  }

  std::string path_;
  TempFiles& temp_files_;
  UniqueFd fd_;
  bool created_ = false;
  bool kept_ = false;
};

class PosixOpenedFile final : public OpenedFile {
 public:
  PosixOpenedFile(std::string path, std::string real_path, UniqueFd fd, const struct stat& info,
                  TempFiles& temp_files, SyncPlan& sync_plan)
      : path_(std::move(path)),
        real_path_(std::move(real_path)),
        fd_(std::move(fd)),
        info_(info),
        temp_files_(temp_files),
        sync_plan_(sync_plan) {}

  Status Read(PaddedPage& page) override {
    return ReadAll(fd_.get(), static_cast<std::size_t>(info_.st_size), path_, page);
  }

  Status WriteReplacement(std::string_view data) override {
    auto temp = std::make_unique<TempFile>(real_path_, temp_files_);
    if (!temp->valid()) return {Failure::kCannotWrite, path_, SystemError(errno)};
    int error = 0;
    if (!WriteAll(temp->fd(), data.data(), data.size(), &error)) {
      return {Failure::kCannotWrite, path_, SystemError(error)};
    }
    // After the data: writing clears the set-user-ID and set-group-ID bits.
    CopyMetadata(fd_.get(), info_, temp->fd());
    // A batched run syncs it with others later; otherwise Replace does.
    if (sync_plan_.batched()) {
      if (!temp->Close()) return {Failure::kCannotWrite, path_, SystemError(errno)};
      sync_plan_.SyncFolderOf(temp->path());
    }
    replacement_ = std::move(temp);
    return {};
  }

  Status CheckUnchanged() override {
    struct stat now {};
    if (::stat(real_path_.c_str(), &now) != 0 || now.st_dev != info_.st_dev ||
        now.st_ino != info_.st_ino || now.st_size != info_.st_size ||
        now.st_mtim.tv_sec != info_.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != info_.st_mtim.tv_nsec) {
      return {Failure::kChangedDuringRun, path_};
    }
    return {};
  }

  // Another name for the file where the file system allows, a copy
  // otherwise; either way made under a temporary name first, so that a
  // failure leaves an older backup as it was.
  Status MakeBackup(const std::string& backup_path) override {
    Status status{Failure::kCannotBackUp, backup_path, SystemError(EINTR)};
    temp_files_.Finish([&] { status = MakeBackupNow(backup_path); });
    if (status.ok()) sync_plan_.SyncFolderOf(backup_path);
    return status;
  }

  Status Replace(const std::string& backup_path) override {
    // The data on disk before the new file takes the name: after a power
    // loss the name holds the old file or the whole new one.
    if (replacement_ && replacement_->valid()) {
      if (::fsync(replacement_->fd()) != 0 || !replacement_->Close()) {
        return {Failure::kCannotWrite, path_, SystemError(errno)};
      }
    }
    Status status{Failure::kCannotReplace, path_, SystemError(EINTR)};
    temp_files_.Finish([&] { status = ReplaceNow(backup_path); });
    if (status.ok()) {
      sync_plan_.SyncFolderOf(real_path_);
      if (!backup_path.empty() && FolderOf(backup_path) != FolderOf(real_path_)) {
        sync_plan_.SyncFolderOf(backup_path);
      }
    }
    return status;
  }

 private:
  // Gives the file this run read, whatever name it has now, the name `to`.
  // The link of its descriptor in /proc names that very file; without /proc,
  // its path does, as long as no other program renames another file there.
  bool LinkReadFile(const std::string& to) {
    const std::string held = "/proc/self/fd/" + std::to_string(fd_.get());
    if (::linkat(AT_FDCWD, held.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return false;
    return ::link(real_path_.c_str(), to.c_str()) == 0;
  }

  Status MakeBackupNow(const std::string& backup_path) {
    // Where there is no backup yet, the new name can go straight in place.
    if (LinkReadFile(backup_path)) return {};
    int link_error = errno;
    for (int attempt = 0; attempt < 100 && link_error == EEXIST; ++attempt) {
      const std::string link = NameBeside(backup_path, ".skarvel-" + std::to_string(random_()));
      temp_files_.Add(link);
      if (LinkReadFile(link)) {
        const bool renamed = ::rename(link.c_str(), backup_path.c_str()) == 0;
        const int error = errno;
        ::unlink(link.c_str());  // left when the backup already was this very file
        temp_files_.Forget(link);
        if (!renamed) return {Failure::kCannotBackUp, backup_path, SystemError(error)};
        return {};
      }
      link_error = errno;
      temp_files_.Forget(link);
    }
    // Where the file system has no such links, a copy.
    if (link_error != EPERM && link_error != EXDEV && link_error != EMLINK &&
        link_error != ENOTSUP && link_error != ENOSYS && link_error != EOPNOTSUPP) {
      return {Failure::kCannotBackUp, backup_path, SystemError(link_error)};
    }
    TempFile copy(backup_path, temp_files_);
    if (!copy.valid()) return {Failure::kCannotBackUp, backup_path, SystemError(errno)};
    int error = 0;
    if (!CopyContents(fd_.get(), copy.fd(), &error)) {
      return {Failure::kCannotBackUp, backup_path, SystemError(error)};
    }
    CopyMetadata(fd_.get(), info_, copy.fd());
    if (!copy.Close() || !copy.RenameTo(backup_path)) {
      return {Failure::kCannotBackUp, backup_path, SystemError(errno)};
    }
    return {};
  }

  Status ReplaceNow(const std::string& backup_path) {
    if (!backup_path.empty()) {
      if (Status backed_up = MakeBackupNow(backup_path); !backed_up.ok()) return backed_up;
    }
    if (!replacement_) return {Failure::kCannotReplace, path_, SystemError(EBADF)};
    // Trading names shows what the name held at the very moment of the
    // replace: an editor that saved by rename since the last check keeps its
    // save. Where names cannot be traded, the check just before stands.
    switch (replacement_->ExchangeWith(real_path_, info_)) {
      case TempFile::Exchange::kDone:
        return {};
      case TempFile::Exchange::kFailed:
        if (errno == ESTALE || errno == ENOENT) return {Failure::kChangedDuringRun, path_};
        return {Failure::kCannotReplace, path_, SystemError(errno)};
      case TempFile::Exchange::kUnsupported:
        break;
    }
    if (!replacement_->RenameTo(real_path_)) {
      return {Failure::kCannotReplace, path_, SystemError(errno)};
    }
    return {};
  }

  const std::string path_;       // as the user gave it
  const std::string real_path_;  // the file itself, where a link leads
  UniqueFd fd_;                  // open, and locked, for the run
  const struct stat info_;       // the file as it was read
  TempFiles& temp_files_;
  SyncPlan& sync_plan_;
  std::unique_ptr<TempFile> replacement_;
  std::random_device random_;
};

}  // namespace

Status PosixFileSystem::Open(const std::string& path, std::unique_ptr<OpenedFile>* file) {
  struct stat link_info {};
  if (::lstat(path.c_str(), &link_info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {Failure::kNotFound, path};
    return {Failure::kCannotRead, path, SystemError(errno)};
  }
  std::string real_path = path;
  if (S_ISLNK(link_info.st_mode)) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
      if (errno == ENOENT || errno == ENOTDIR) return {Failure::kDanglingLink, path};
      return {Failure::kCannotRead, path, SystemError(errno)};
    }
    real_path = resolved;
  }
  struct stat info {};
  if (::stat(real_path.c_str(), &info) != 0)
    return {Failure::kCannotRead, path, SystemError(errno)};
  if (S_ISDIR(info.st_mode)) return {Failure::kIsFolder, path};
  if (!S_ISREG(info.st_mode)) return {Failure::kNotRegularFile, path};
  // Refused even where this program could write it anyway, as root can.
  if ((info.st_mode & 0222) == 0) return {Failure::kReadOnly, path};
  UniqueFd fd(::open(real_path.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd.valid()) {
    const int error = errno;
    if (UniqueFd readable(::open(real_path.c_str(), O_RDONLY | O_CLOEXEC)); readable.valid()) {
      return {Failure::kCannotWrite, path, SystemError(error)};
    }
    return {Failure::kCannotRead, path, SystemError(error)};
  }
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return {Failure::kBusy, path};
    return {Failure::kCannotWrite, path, SystemError(errno)};
  }
  if (::fstat(fd.get(), &info) != 0) return {Failure::kCannotRead, path, SystemError(errno)};
  *file = std::make_unique<PosixOpenedFile>(path, real_path, std::move(fd), info, temp_files_,
                                            sync_plan_);
  return {};
}

void SyncPlan::SyncFolderOf(const std::string& path) {
  const std::string named = FolderOf(path);
  const std::string folder = named.empty() ? std::string(".") : named;
  if (!batched_) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
    return;
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return;
  std::lock_guard lock(mutex_);
  folders_.try_emplace(info.st_dev, folder);
}

bool SyncPlan::Sync() {
  std::map<dev_t, std::string> folders;
  {
    std::lock_guard lock(mutex_);
    folders.swap(folders_);
  }
  for (const auto& [device, folder] : folders) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
      ::sync();  // the folder went; every file system, then
      return true;
    }
    if (::syncfs(fd.get()) != 0) return false;
  }
  return true;
}

Status PosixFileSystem::SyncWrites() {
  if (!sync_plan_.Sync()) return {Failure::kCannotWrite, ".", SystemError(errno)};
  return {};
}

Status PosixFileSystem::ReadFile(const std::string& path, PaddedPage& page) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    struct stat link_info {};
    if (::lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
      return {Failure::kDanglingLink, path};
    }
    if (errno == ENOENT || errno == ENOTDIR) return {Failure::kNotFound, path};
    return {Failure::kCannotRead, path, SystemError(errno)};
  }
  if (S_ISDIR(info.st_mode)) return {Failure::kIsFolder, path};
  if (!S_ISREG(info.st_mode)) return {Failure::kNotRegularFile, path};
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
    return {Failure::kCannotRead, path, SystemError(errno)};
  }
  return ReadAll(fd.get(), static_cast<std::size_t>(info.st_size), path, page);
}

Status PosixFileSystem::WriteFile(const std::string& path, std::string_view data) {
  return WriteAtomically(path, data, nullptr);
}

Status PosixFileSystem::WriteCopyOf(const std::string& model, const std::string& path,
                                    std::string_view data) {
  struct stat info {};
  if (::stat(model.c_str(), &info) != 0) return {Failure::kCannotRead, model, SystemError(errno)};
  return WriteAtomically(path, data, &info);
}

Status PosixFileSystem::MakeFolders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // A file where a folder should be is reported as "exists", which reads as
  // though the folder were there.
  if (error == std::errc::file_exists) error = std::make_error_code(std::errc::not_a_directory);
  if (error) return {Failure::kCannotBackUp, path, error.message()};
  return {};
}

Status PosixFileSystem::RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return {Failure::kCannotWrite, path, SystemError(errno)};
  return {};
}

bool PosixFileSystem::IsCopyOf(const std::string& model, const std::string& path) {
  struct stat model_info {
  }, copy_info{};
  return ::stat(model.c_str(), &model_info) == 0 && ::stat(path.c_str(), &copy_info) == 0 &&
         S_ISREG(copy_info.st_mode) && copy_info.st_mtim.tv_sec == model_info.st_mtim.tv_sec &&
         copy_info.st_mtim.tv_nsec == model_info.st_mtim.tv_nsec;
}

Status PosixFileSystem::WriteAtomically(const std::string& path, std::string_view data,
                                        const struct stat* model) {
  // Through a link, to the file it leads to; the link stays.
  std::string target = path;
  struct stat old {};
  const bool exists = ::lstat(path.c_str(), &old) == 0;
  if (exists && S_ISLNK(old.st_mode)) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
      if (errno == ENOENT) return {Failure::kDanglingLink, path};
      return {Failure::kCannotWrite, path, SystemError(errno)};
    }
    target = resolved;
    if (::stat(target.c_str(), &old) != 0) return {Failure::kCannotWrite, path, SystemError(errno)};
  }
  if (exists && S_ISDIR(old.st_mode)) return {Failure::kIsFolder, path};
  if (exists && !S_ISREG(old.st_mode)) return {Failure::kNotRegularFile, path};
  TempFile temp(target, temp_files_);
  if (!temp.valid()) {
    return {exists ? Failure::kCannotWrite : Failure::kCannotCreate, path, SystemError(errno)};
  }
  int error = 0;
  if (!WriteAll(temp.fd(), data.data(), data.size(), &error)) {
    return {exists ? Failure::kCannotWrite : Failure::kCannotCreate, path, SystemError(error)};
  }
  // A file written over keeps its permission bits; a new one gets the usual
  // ones; a copy, its model's, but for set-ID bits. Set after the data,
  // which would clear set-user-ID bits.
  if (model) {
    const struct timespec times[2] = {model->st_atim, model->st_mtim};
    if (::fchmod(temp.fd(), model->st_mode & 0777) != 0 || ::futimens(temp.fd(), times) != 0) {
      return {Failure::kCannotWrite, path, SystemError(errno)};
    }
  } else if (exists) {
    ::fchmod(temp.fd(), old.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(temp.fd(), 0666 & ~mask);
  }
  if (!temp.Close() || !temp.RenameTo(target)) {
    return {exists ? Failure::kCannotWrite : Failure::kCannotCreate, path, SystemError(errno)};
  }
  return {};
}

bool PosixFileSystem::IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// Why `path` could not be followed to a file: `error` is the failure's errno.
Status NotFollowed(const std::string& path, int error) {
  struct stat link_info {};
  if (::lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
    return {Failure::kDanglingLink, path};
  }
  if (error == ENOENT || error == ENOTDIR) return {Failure::kNotFound, path};
  return {Failure::kCannotRead, path, SystemError(error)};
}

}  // namespace

Status PosixFileSystem::Identify(const std::string& path, FileIdentity* identity) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return NotFollowed(path, errno);
  *identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
               S_ISREG(info.st_mode)};
  return {};
}

Status PosixFileSystem::ResolvePath(const std::string& path, std::string* resolved) {
  char buffer[PATH_MAX];
  if (!::realpath(path.c_str(), buffer)) return NotFollowed(path, errno);
  *resolved = buffer;
  return {};
}

Status PosixFileSystem::ListFolder(const std::string& path, std::vector<FolderEntry>* entries) {
  DIR* folder = ::opendir(path.c_str());
  if (!folder) return {Failure::kCannotRead, path, SystemError(errno)};
  const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat link_info {};
    struct stat info {};
    const std::string full = prefix + name;
    FolderEntry listed{name, FolderEntry::Kind::kSpecial};
    if (::lstat(full.c_str(), &link_info) == 0) {
      listed.link = S_ISLNK(link_info.st_mode);
      if (S_ISDIR(link_info.st_mode)) {
        listed.kind = FolderEntry::Kind::kFolder;
      } else if (::stat(full.c_str(), &info) != 0) {
        listed.kind = listed.link ? FolderEntry::Kind::kDanglingLink : FolderEntry::Kind::kSpecial;
      } else if (S_ISREG(info.st_mode)) {
        listed.kind = FolderEntry::Kind::kFile;
      } else if (S_ISDIR(info.st_mode)) {
        listed.kind = FolderEntry::Kind::kFolderLink;
      }
    }
    entries->push_back(std::move(listed));
  }
  ::closedir(folder);
  return {};
}

bool PosixFileSystem::Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::unique_ptr<FileSystem> MakeNativeFileSystem(TempFiles& temp_files) {
  return std::make_unique<PosixFileSystem>(temp_files);
}

}  // namespace skarvel
