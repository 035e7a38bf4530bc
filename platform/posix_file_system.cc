#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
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

// Reads the open file `fd` from its start to its end, or to `most` bytes;
// `size` is what the file says it holds, which files the system makes up as
// they are read (as in /proc) leave at 0.
Status ReadAll(int fd, std::size_t size, std::size_t most, const std::string& path,
               PaddedPage& page) {
  // One byte more than the size tells whether the file has grown since.
  const std::size_t room = std::min(most, size == SIZE_MAX ? size : size + 1);
  page = PaddedPage(room);
  std::size_t done = 0;
  while (done < room) {
    const ssize_t got = ::pread(fd, page.Body() + done, room - done, static_cast<off_t>(done));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return {Failure::kCannotRead, path, SystemError(errno)};
    }
    done += static_cast<std::size_t>(got);
  }
  if (done < room || done == most) {
    page.Resize(done);
    return {};
  }
  std::string text(page.Page().substr(0, done));
  std::vector<char> buffer(1 << 16);
  while (text.size() < most) {
    const ssize_t got = ::pread(fd, buffer.data(), std::min(buffer.size(), most - text.size()),
                                static_cast<off_t>(text.size()));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return {Failure::kCannotRead, path, SystemError(errno)};
    }
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  page = PaddedPage(text);
  return {};
}

// The longest name a folder takes on the systems this runs on.
constexpr std::size_t kLongestName = 255;

// `name`, shortened where it must be so that `suffix` fits, then `suffix`. A
// name that fits as the page's or its backup's always has a temporary name.
std::string NameWith(const std::string& name, std::string_view suffix) {
  std::string result = name;
  if (result.size() + suffix.size() > kLongestName) result.resize(kLongestName - suffix.size());
  return result + std::string(suffix);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameFile(const struct stat& a, const FileIdentity& b) {
  return static_cast<std::uint64_t>(a.st_dev) == b.volume &&
         static_cast<std::uint64_t>(a.st_ino) == b.file;
}

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          S_ISREG(info.st_mode)};
}

// An open folder, and its path for messages and for the list of temporary
// files ("" for the current folder, else ending in "/").
struct Folder {
  UniqueFd fd;
  std::string path;
};

// Opens the folder that holds `path`, following links on the way.
bool OpenFolderOf(const std::string& path, Folder* folder) {
  folder->path = FolderOf(path);
  folder->fd = UniqueFd(::open(folder->path.empty() ? "." : folder->path.c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder->fd.valid();
}

// A new file in `folder` whose name begins with `name` and says it is this
// program's. It is listed with the run's temporary files, and removed again
// unless it is put in place.
class TempFile {
 public:
  TempFile(const Folder& folder, const std::string& name, TempFiles& temp_files)
      : folder_(folder), name_(NameWith(name, ".skarvel-XXXXXX")), temp_files_(temp_files) {
    fd_ = UniqueFd(temp_files_.CreateIn(folder_.fd.get(), folder_.path, name_));
    // Held while the file is open: a later run tells a live run's files
    // from those a killed one left by it.
    if (fd_.valid()) ::flock(fd_.get(), LOCK_EX | LOCK_NB);
  }
  ~TempFile() {
    if (!kept_ && (fd_.valid() || created_)) Remove();
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool valid() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  const std::string& name() const { return name_; }
  std::string path() const { return folder_.path + name_; }

  bool Close() {
    created_ = true;
    return fd_.Close();
  }

  // Puts the file in place of `to`, in the same folder: whatever the name
  // holds, a link included, is replaced, never written through.
  bool RenameTo(const std::string& to) {
    if (::renameat(folder_.fd.get(), name_.c_str(), folder_.fd.get(), to.c_str()) != 0) {
      return false;
    }
    Keep();
    return true;
  }

  // The file is no longer this run's to remove.
  void Keep() {
    kept_ = true;
    temp_files_.Forget(path());
  }

 private:
  void Remove() {
    ::unlinkat(folder_.fd.get(), name_.c_str(), 0);
    temp_files_.Forget(path());
  }

  const Folder& folder_;
  std::string name_;
  TempFiles& temp_files_;
  UniqueFd fd_;
  bool created_ = false;
  bool kept_ = false;
};

// The identity of what `name` in `folder` holds itself, a link not followed.
bool StatIn(int folder, const std::string& name, struct stat* info) {
  return ::fstatat(folder, name.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Makes `name` in `folder` hold `data`, a copy that stands in for a file
// with `model`'s permission bits (but set-ID bits) and times, which tell a
// later run that the copy is up to date: written beside it and renamed over
// whatever the name holds, a link included, never through it. `path` names
// the copy in failures.
Status WriteCopyIn(const Folder& folder, const std::string& name, std::string_view data,
                   const struct stat& model, const std::string& path, TempFiles& temp_files) {
  TempFile temp(folder, name, temp_files);
  if (!temp.valid()) return {Failure::kCannotWrite, path, SystemError(errno)};
  int error = 0;
  if (!WriteAll(temp.fd(), data.data(), data.size(), &error)) {
    return {Failure::kCannotWrite, path, SystemError(error)};
  }
  const struct timespec times[2] = {model.st_atim, model.st_mtim};
  if (::fchmod(temp.fd(), model.st_mode & 0777) != 0 || ::futimens(temp.fd(), times) != 0 ||
      !temp.Close() || !temp.RenameTo(name)) {
    return {Failure::kCannotWrite, path, SystemError(errno)};
  }
  return {};
}

class PosixOpenedFile final : public OpenedFile {
 public:
  PosixOpenedFile(std::string path, Folder folder, std::string name, UniqueFd fd,
                  const struct stat& info, TempFiles& temp_files, SyncPlan& sync_plan)
      : path_(std::move(path)),
        folder_(std::move(folder)),
        name_(std::move(name)),
        fd_(std::move(fd)),
        info_(info),
        committed_(info),
        temp_files_(temp_files),
        sync_plan_(sync_plan) {}

  Status Read(PaddedPage& page, std::size_t most) override {
    return ReadAll(fd_.get(), static_cast<std::size_t>(info_.st_size), most, path_, page);
  }

  std::uint64_t Size() const override { return static_cast<std::uint64_t>(info_.st_size); }

  Status WriteReplacement(std::string_view data) override {
    auto temp = std::make_unique<TempFile>(folder_, name_, temp_files_);
    if (!temp->valid()) return {Failure::kCannotWrite, path_, SystemError(errno)};
    int error = 0;
    if (!WriteAll(temp->fd(), data.data(), data.size(), &error)) {
      return {Failure::kCannotWrite, path_, SystemError(error)};
    }
    // After the data: writing clears the set-user-ID and set-group-ID bits.
    CopyMetadata(fd_.get(), info_, temp->fd());
    if (::fstat(temp->fd(), &committed_) != 0) {
      return {Failure::kCannotWrite, path_, SystemError(errno)};
    }
    // A batched run syncs it with others later; otherwise Replace does.
    if (sync_plan_.batched()) sync_plan_.SyncFolderOf(temp->path());
    replacement_ = std::move(temp);
    return {};
  }

  Status ReadBackup(const std::string& backup_path, PaddedPage& page) override {
    Folder folder;
    if (!FolderFor(backup_path, &folder)) {
      if (errno == ENOENT || errno == ENOTDIR) return {Failure::kNotFound, backup_path};
      return {Failure::kCannotRead, backup_path, SystemError(errno)};
    }
    const std::string name = NameOf(backup_path);
    struct stat info {};
    if (!StatIn(folder.fd.get(), name, &info)) {
      if (errno == ENOENT) return {Failure::kNotFound, backup_path};
      return {Failure::kCannotRead, backup_path, SystemError(errno)};
    }
    if (!S_ISREG(info.st_mode)) return {Failure::kNotRegularFile, backup_path};
    const UniqueFd fd(::openat(folder.fd.get(), name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return {Failure::kCannotRead, backup_path, SystemError(errno)};
    if (::fstat(fd.get(), &backup_info_) != 0) {
      return {Failure::kCannotRead, backup_path, SystemError(errno)};
    }
    if (!S_ISREG(backup_info_.st_mode)) return {Failure::kNotRegularFile, backup_path};
    return ReadAll(fd.get(), static_cast<std::size_t>(backup_info_.st_size), SIZE_MAX, backup_path,
                   page);
  }

  Status WriteRestoration(std::string_view data) override {
    if (Status written = WriteReplacement(data); !written.ok()) return written;
    // The replacement stays open until it is put in place.
    const struct timespec times[2] = {backup_info_.st_atim, backup_info_.st_mtim};
    if (::futimens(replacement_->fd(), times) != 0) {
      return {Failure::kCannotWrite, path_, SystemError(errno)};
    }
    committed_.st_mtim = backup_info_.st_mtim;
    return {};
  }

  // Copies go beside the file under the name it was given by, as a web
  // server looks for them.
  Status WriteCopy(std::string_view suffix, std::string_view data) override {
    const std::string copy_path = path_ + std::string(suffix);
    Folder folder;
    if (!FolderFor(copy_path, &folder)) {
      return {Failure::kCannotWrite, copy_path, SystemError(errno)};
    }
    if (Status written =
            WriteCopyIn(folder, NameOf(copy_path), data, committed_, copy_path, temp_files_);
        !written.ok()) {
      return written;
    }
    sync_plan_.SyncFolderOf(copy_path);
    return {};
  }

  bool IsCopyUpToDate(std::string_view suffix) override {
    const std::string copy_path = path_ + std::string(suffix);
    Folder folder;
    struct stat copy {};
    return FolderFor(copy_path, &folder) && StatIn(folder.fd.get(), NameOf(copy_path), &copy) &&
           S_ISREG(copy.st_mode) && copy.st_mtim.tv_sec == committed_.st_mtim.tv_sec &&
           copy.st_mtim.tv_nsec == committed_.st_mtim.tv_nsec;
  }

  Status RemoveCopy(std::string_view suffix) override {
    const std::string copy_path = path_ + std::string(suffix);
    Folder folder;
    struct stat copy {};
    if (!FolderFor(copy_path, &folder) || !StatIn(folder.fd.get(), NameOf(copy_path), &copy) ||
        S_ISDIR(copy.st_mode)) {
      return {};
    }
    if (::unlinkat(folder.fd.get(), NameOf(copy_path).c_str(), 0) != 0 && errno != ENOENT) {
      return {Failure::kCannotWrite, copy_path, SystemError(errno)};
    }
    sync_plan_.SyncFolderOf(copy_path);
    return {};
  }

  Status CheckUnchanged() override {
    struct stat now {};
    if (!StatIn(folder_.fd.get(), name_, &now) || !SameFile(now, info_) ||
        now.st_size != info_.st_size || now.st_mtim.tv_sec != info_.st_mtim.tv_sec ||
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
    temp_files_.Finish([&] {
      Folder folder;
      if (!FolderFor(backup_path, &folder)) {
        status = {Failure::kCannotBackUp, backup_path, SystemError(errno)};
        return;
      }
      status = MakeBackupNow(folder, NameOf(backup_path), backup_path);
    });
    if (status.ok()) sync_plan_.SyncFolderOf(backup_path);
    return status;
  }

  Status Replace(const std::string& backup_path) override {
    // The data on disk before the new file takes the name: after a power
    // loss the name holds the old file or the whole new one.
    if (replacement_ && replacement_->valid()) {
      if ((!sync_plan_.batched() && ::fsync(replacement_->fd()) != 0) || !replacement_->Close()) {
        return {Failure::kCannotWrite, path_, SystemError(errno)};
      }
    }
    Status status{Failure::kCannotReplace, path_, SystemError(EINTR)};
    temp_files_.Finish([&] { status = ReplaceNow(backup_path); });
    if (status.ok()) {
      sync_plan_.SyncFolderOf(folder_.path + name_);
      if (!backup_path.empty() && FolderOf(backup_path) != folder_.path) {
        sync_plan_.SyncFolderOf(backup_path);
      }
    }
    return status;
  }

 private:
  // The folder of `path`, a backup or a copy: the file's own, already open,
  // where it goes beside the file, as always for a file a walk found; else
  // opened by its path, beside the link the user named, or under the backup
  // folder.
  bool FolderFor(const std::string& path, Folder* folder) {
    if (FolderOf(path) == folder_.path) {
      folder->path = folder_.path;
      folder->fd = UniqueFd(::fcntl(folder_.fd.get(), F_DUPFD_CLOEXEC, 0));
      return folder->fd.valid();
    }
    return OpenFolderOf(path, folder);
  }

  // Gives the file this run read, whatever name it has now, the name `to` in
  // `folder`. The link of its descriptor in /proc names that very file;
  // without /proc, its name in its folder does, as long as no other program
  // renames another file there.
  bool LinkReadFile(int folder, const std::string& to) {
    const std::string held = "/proc/self/fd/" + std::to_string(fd_.get());
    if (::linkat(AT_FDCWD, held.c_str(), folder, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return false;
    struct stat now {};
    if (!StatIn(folder_.fd.get(), name_, &now) || !SameFile(now, info_)) {
      errno = ESTALE;
      return false;
    }
    return ::linkat(folder_.fd.get(), name_.c_str(), folder, to.c_str(), 0) == 0;
  }

  Status MakeBackupNow(const Folder& folder, const std::string& name,
                       const std::string& backup_path) {
    // Where there is no backup yet, the new name can go straight in place.
    if (LinkReadFile(folder.fd.get(), name)) return {};
    int link_error = errno;

    // Made only here: opening the system's source of randomness for every
    // file cost a tenth of a run over many small pages.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && link_error == EEXIST; ++attempt) {
      const std::string link = NameWith(name, ".skarvel-" + std::to_string(random()));
      temp_files_.Add(folder.path + link);
      if (LinkReadFile(folder.fd.get(), link)) {
        const bool renamed =
            ::renameat(folder.fd.get(), link.c_str(), folder.fd.get(), name.c_str()) == 0;
        const int error = errno;
        ::unlinkat(folder.fd.get(), link.c_str(), 0);  // left when the backup was this very file
        temp_files_.Forget(folder.path + link);
        if (!renamed) return {Failure::kCannotBackUp, backup_path, SystemError(error)};
        return {};
      }
      link_error = errno;
      temp_files_.Forget(folder.path + link);
    }
    // The file read has no name left: another program saved over it.
    struct stat held {};
    if (link_error == ENOENT && ::fstat(fd_.get(), &held) == 0 && held.st_nlink == 0) {
      return {Failure::kChangedDuringRun, path_};
    }
    // Where the file system has no such links, a copy, with the original's
    // times as well as its owner and permissions.
    if (link_error != EPERM && link_error != EXDEV && link_error != EMLINK &&
        link_error != ENOTSUP && link_error != ENOSYS && link_error != EOPNOTSUPP) {
      return {Failure::kCannotBackUp, backup_path, SystemError(link_error)};
    }
    TempFile copy(folder, name, temp_files_);
    if (!copy.valid()) return {Failure::kCannotBackUp, backup_path, SystemError(errno)};
    int error = 0;
    if (!CopyContents(fd_.get(), copy.fd(), &error)) {
      return {Failure::kCannotBackUp, backup_path, SystemError(error)};
    }
    CopyMetadata(fd_.get(), info_, copy.fd());
    const struct timespec times[2] = {info_.st_atim, info_.st_mtim};
    ::futimens(copy.fd(), times);
    if (!copy.Close() || !copy.RenameTo(name)) {
      return {Failure::kCannotBackUp, backup_path, SystemError(errno)};
    }
    return {};
  }

  // The older backup, kept under a second name while the replace may yet
  // find the file changed and give it its place back.
  class OlderBackup {
   public:
    OlderBackup(const Folder& folder, const std::string& name) : folder_(folder), name_(name) {
      std::random_device random;
      for (int attempt = 0; attempt < 100; ++attempt) {
        std::string aside = NameWith(name, ".skarvel-older-XXXXXX");
        for (std::size_t at = aside.size() - 6; at < aside.size(); ++at) {
          aside[at] = static_cast<char>('a' + random() % 26);
        }
        if (::linkat(folder.fd.get(), name.c_str(), folder.fd.get(), aside.c_str(), 0) == 0) {
          aside_ = aside;
          return;
        }
        if (errno != EEXIST) return;
      }
    }
    ~OlderBackup() {
      if (!aside_.empty()) ::unlinkat(folder_.fd.get(), aside_.c_str(), 0);
    }
    OlderBackup(const OlderBackup&) = delete;
    OlderBackup& operator=(const OlderBackup&) = delete;

    // Puts the older backup back under its name.
    void PutBack() {
      if (aside_.empty()) return;
      if (::renameat(folder_.fd.get(), aside_.c_str(), folder_.fd.get(), name_.c_str()) == 0) {
        aside_.clear();
      }
    }

   private:
    const Folder& folder_;
    const std::string name_;
    std::string aside_;
  };

  Status ReplaceNow(const std::string& backup_path) {
    Folder backup_folder;
    std::optional<OlderBackup> older;
    const std::string backup_name = NameOf(backup_path);
    if (!backup_path.empty()) {
      if (!FolderFor(backup_path, &backup_folder)) {
        return {Failure::kCannotBackUp, backup_path, SystemError(errno)};
      }
      struct stat existing {};
      if (StatIn(backup_folder.fd.get(), backup_name, &existing) && S_ISREG(existing.st_mode)) {
        older.emplace(backup_folder, backup_name);
      }
      if (Status backed_up = MakeBackupNow(backup_folder, backup_name, backup_path);
          !backed_up.ok()) {
        return backed_up;
      }
    }
    if (!replacement_) return {Failure::kCannotReplace, path_, SystemError(EBADF)};
    // Trading names shows what the name held at the very moment of the
    // replace: an editor that saved by rename since the last check keeps its
    // save, and the older backup its place. Where names cannot be traded,
    // the check just before stands.
    switch (Exchange()) {
      case ExchangeResult::kDone:
        return {};
      case ExchangeResult::kChanged: {
        // The backup is as it was before the run: the older one, or none.
        struct stat backup {};
        if (older) {
          older->PutBack();
        } else if (!backup_path.empty() && StatIn(backup_folder.fd.get(), backup_name, &backup) &&
                   SameFile(backup, info_)) {
          ::unlinkat(backup_folder.fd.get(), backup_name.c_str(), 0);
        }
        return {Failure::kChangedDuringRun, path_};
      }
      case ExchangeResult::kFailed:
        return {Failure::kCannotReplace, path_, SystemError(errno)};
      case ExchangeResult::kUnsupported:
        break;
    }
    if (!replacement_->RenameTo(name_)) {
      return {Failure::kCannotReplace, path_, SystemError(errno)};
    }
    return {};
  }

  enum class ExchangeResult { kDone, kChanged, kFailed, kUnsupported };

  // Trades names between the replacement and the file, where the system and
  // the file system can, and looks at what came out. If it is not the file
  // the run read, another program saved the file meanwhile: its save goes
  // back under the name. A further save may land between two trades; each
  // trade is checked again until what is left aside is the replacement or
  // a save older than the one under the name, which alone may go.
  ExchangeResult Exchange() {
#ifdef RENAME_EXCHANGE
    const int folder = folder_.fd.get();
    const std::string& temp = replacement_->name();
    const auto trade = [&] {
      return ::renameat2(folder, temp.c_str(), folder, name_.c_str(), RENAME_EXCHANGE) == 0;
    };
    if (!trade()) {
      if (errno == ENOENT) {
        errno = ESTALE;
        return ExchangeResult::kChanged;
      }
      return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP
                 ? ExchangeResult::kUnsupported
                 : ExchangeResult::kFailed;
    }
    struct stat out {};
    if (StatIn(folder, temp, &out) && SameFile(out, info_)) {
      ::unlinkat(folder, temp.c_str(), 0);  // the file read, which its backup keeps
      replacement_->Keep();
      return ExchangeResult::kDone;
    }
    // `expected` is what the last trade put under the name; `aside` what the
    // temporary name holds.
    struct stat expected = committed_;
    struct stat aside = out;
    for (int attempt = 0; attempt < 1000; ++attempt) {
      if (!trade()) {
        // The name went meanwhile: the save takes it again, unless another
        // took it first.
        if (errno == ENOENT &&
            ::renameat2(folder, temp.c_str(), folder, name_.c_str(), RENAME_NOREPLACE) == 0) {
          replacement_->Keep();
          return ExchangeResult::kChanged;
        }
        if (errno == EEXIST || errno == ENOENT) continue;
        break;
      }
      struct stat now {};
      if (!StatIn(folder, temp, &now)) break;
      if (SameFile(now, expected)) {
        ::unlinkat(folder, temp.c_str(), 0);
        replacement_->Keep();
        return ExchangeResult::kChanged;
      }
      // A newer save: it goes back under the name, and what this trade put
      // there is the older one.
      expected = aside;
      aside = now;
    }
    // Whatever the temporary name holds may be a save: it stays.
    replacement_->Keep();
    return ExchangeResult::kChanged;
#else
    return ExchangeResult::kUnsupported;
#endif
  }

  const std::string path_;  // as the user gave it
  const Folder folder_;     // the folder that holds the file itself
  const std::string name_;  // the file's name in it
  UniqueFd fd_;             // open, and locked, for the run
  const struct stat info_;  // the file as it was read
  struct stat committed_;   // the file to be under the name once committed
  struct stat backup_info_ {};
  TempFiles& temp_files_;
  SyncPlan& sync_plan_;
  std::unique_ptr<TempFile> replacement_;
};

}  // namespace

namespace {

// Why `name` in `folder` could not be opened for writing: `error` is the
// failure's errno.
Status NotOpened(int folder, const std::string& name, const std::string& path, int error) {
  struct stat info {};
  if (!StatIn(folder, name, &info)) return {Failure::kCannotRead, path, SystemError(error)};
  if ((info.st_mode & 0222) == 0) return {Failure::kReadOnly, path};
  if (UniqueFd readable(::openat(folder, name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      readable.valid()) {
    return {Failure::kCannotWrite, path, SystemError(error)};
  }
  return {Failure::kCannotRead, path, SystemError(error)};
}

}  // namespace

Status PosixFileSystem::Open(const std::string& path, const FoundFile* found,
                             std::unique_ptr<OpenedFile>* file) {
  // Named by the user, a link leads to the file it names; found by a walk,
  // the file must be the very one found, in the very folder.
  std::string real_path = path;
  if (!found) {
    struct stat link_info {};
    if (::lstat(path.c_str(), &link_info) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return {Failure::kNotFound, path};
      return {Failure::kCannotRead, path, SystemError(errno)};
    }
    if (S_ISLNK(link_info.st_mode)) {
      char resolved[PATH_MAX];
      if (!::realpath(path.c_str(), resolved)) {
        if (errno == ENOENT || errno == ENOTDIR) return {Failure::kDanglingLink, path};
        return {Failure::kCannotRead, path, SystemError(errno)};
      }
      real_path = resolved;
    }
  }
  Folder folder;
  if (!OpenFolderOf(real_path, &folder)) {
    if (found) return {Failure::kChangedDuringRun, path};
    if (errno == ENOENT || errno == ENOTDIR) return {Failure::kNotFound, path};
    return {Failure::kCannotRead, path, SystemError(errno)};
  }
  struct stat info {};
  if (found && (::fstat(folder.fd.get(), &info) != 0 || !SameFile(info, found->folder))) {
    return {Failure::kChangedDuringRun, path};
  }
  const std::string name = NameOf(real_path);
  // What the name holds is looked at before it is opened, so that no
  // device is opened, and again once it is, as the file held.
  if (!StatIn(folder.fd.get(), name, &info)) {
    if (found) return {Failure::kChangedDuringRun, path};
    if (errno == ENOENT || errno == ENOTDIR) return {Failure::kNotFound, path};
    return {Failure::kCannotRead, path, SystemError(errno)};
  }
  if (found && !SameFile(info, found->file)) return {Failure::kChangedDuringRun, path};
  if (S_ISDIR(info.st_mode)) return {Failure::kIsFolder, path};
  if (S_ISLNK(info.st_mode)) return {Failure::kChangedDuringRun, path};
  if (!S_ISREG(info.st_mode)) return {Failure::kNotRegularFile, path};
  // Refused even where this program could write it anyway, as root can.
  if ((info.st_mode & 0222) == 0) return {Failure::kReadOnly, path};
  UniqueFd fd(::openat(folder.fd.get(), name.c_str(),
                       O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ELOOP) return {Failure::kChangedDuringRun, path};
    return NotOpened(folder.fd.get(), name, path, errno);
  }
  struct stat held {};
  if (::fstat(fd.get(), &held) != 0) return {Failure::kCannotRead, path, SystemError(errno)};
  if (!SameFile(held, info)) return {Failure::kChangedDuringRun, path};
  if (!S_ISREG(held.st_mode)) return {Failure::kNotRegularFile, path};
  if ((held.st_mode & 0222) == 0) return {Failure::kReadOnly, path};
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return {Failure::kBusy, path};
    return {Failure::kCannotWrite, path, SystemError(errno)};
  }
  if (::fstat(fd.get(), &held) != 0) return {Failure::kCannotRead, path, SystemError(errno)};
  *file = std::make_unique<PosixOpenedFile>(path, std::move(folder), name, std::move(fd), held,
                                            temp_files_, sync_plan_);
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
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
    return {Failure::kCannotRead, path, SystemError(errno)};
  }
  // The file opened may not be the one looked at.
  if (!S_ISREG(info.st_mode)) return {Failure::kNotRegularFile, path};
  return ReadAll(fd.get(), static_cast<std::size_t>(info.st_size), SIZE_MAX, path, page);
}

Status PosixFileSystem::WriteFile(const std::string& path, std::string_view data) {
  return WriteAtomically(path, data);
}

Status PosixFileSystem::WriteCopyOf(const std::string& model, const std::string& path,
                                    std::string_view data) {
  struct stat info {};
  if (::stat(model.c_str(), &info) != 0) return {Failure::kCannotRead, model, SystemError(errno)};
  Folder folder;
  if (!OpenFolderOf(path, &folder)) return {Failure::kCannotWrite, path, SystemError(errno)};
  return WriteCopyIn(folder, NameOf(path), data, info, path, temp_files_);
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

Status PosixFileSystem::RemoveRegularFile(const std::string& path, const FileIdentity* expected) {
  Folder folder;
  struct stat info {};
  if (!OpenFolderOf(path, &folder)) {
    if (expected) return {Failure::kChangedDuringRun, path};
    return {Failure::kCannotWrite, path, SystemError(errno)};
  }
  if (expected && (::fstat(folder.fd.get(), &info) != 0 || !SameFile(info, *expected))) {
    return {Failure::kChangedDuringRun, path};
  }
  const std::string name = NameOf(path);
  if (!StatIn(folder.fd.get(), name, &info)) {
    if (errno == ENOENT) return {Failure::kNotFound, path};
    return {Failure::kCannotWrite, path, SystemError(errno)};
  }
  if (!S_ISREG(info.st_mode)) return {Failure::kNotRegularFile, path};
  if (::unlinkat(folder.fd.get(), name.c_str(), 0) != 0) {
    return {Failure::kCannotWrite, path, SystemError(errno)};
  }
  sync_plan_.SyncFolderOf(path);
  return {};
}

namespace {

// Whether `name` is one this program gives its files for a moment:
// ".skarvel-" and six letters or digits, a number, or "older-" and six
// letters.
bool IsTemporaryName(std::string_view name) {
  const std::size_t at = name.rfind(".skarvel-");
  if (at == std::string_view::npos) return false;
  std::string_view rest = name.substr(at + 9);
  const auto all = [](std::string_view text, int (*is)(int)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [is](char c) {
      return is(static_cast<unsigned char>(c)) != 0;
    });
  };
  if (rest.size() == 6 && all(rest, ::isalnum)) return true;
  if (all(rest, ::isdigit)) return true;
  return rest.starts_with("older-") && rest.size() == 12 && all(rest.substr(6), ::islower);
}

}  // namespace

bool PosixFileSystem::RemoveLeftover(const std::string& path, const FileIdentity& folder_found) {
  const std::string name = NameOf(path);
  if (!IsTemporaryName(name)) return false;
  Folder folder;
  struct stat info {};
  if (!OpenFolderOf(path, &folder) || ::fstat(folder.fd.get(), &info) != 0 ||
      !SameFile(info, folder_found)) {
    return false;
  }
  const UniqueFd fd(::openat(folder.fd.get(), name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct timespec now {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      ::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
      now.tv_sec - info.st_ctim.tv_sec < leftover_age_ ||
      ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    return false;
  }
  struct stat named {};
  if (!StatIn(folder.fd.get(), name, &named) || !SameFile(named, info)) return false;
  return ::unlinkat(folder.fd.get(), name.c_str(), 0) == 0;
}

bool PosixFileSystem::IsCopyOf(const std::string& model, const std::string& path) {
  struct stat model_info {
  }, copy_info{};
  return ::stat(model.c_str(), &model_info) == 0 && ::lstat(path.c_str(), &copy_info) == 0 &&
         S_ISREG(copy_info.st_mode) && copy_info.st_mtim.tv_sec == model_info.st_mtim.tv_sec &&
         copy_info.st_mtim.tv_nsec == model_info.st_mtim.tv_nsec;
}

Status PosixFileSystem::WriteAtomically(const std::string& path, std::string_view data) {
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
  Folder folder;
  if (!OpenFolderOf(target, &folder)) {
    return {exists ? Failure::kCannotWrite : Failure::kCannotCreate, path, SystemError(errno)};
  }
  TempFile temp(folder, NameOf(target), temp_files_);
  if (!temp.valid()) {
    return {exists ? Failure::kCannotWrite : Failure::kCannotCreate, path, SystemError(errno)};
  }
  int error = 0;
  if (!WriteAll(temp.fd(), data.data(), data.size(), &error)) {
    return {exists ? Failure::kCannotWrite : Failure::kCannotCreate, path, SystemError(error)};
  }
  // A file written over keeps its permission bits; a new one gets the usual
  // ones. Set after the data, which would clear set-user-ID bits.
  if (exists) {
    ::fchmod(temp.fd(), old.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(temp.fd(), 0666 & ~mask);
  }
  if (!temp.Close() || !temp.RenameTo(NameOf(target))) {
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

Status PosixFileSystem::ListFolder(const std::string& path, const FileIdentity* expected,
                                   FolderListing* listing) {
  // A folder found by the walk is opened as found, never through a link.
  UniqueFd fd(
      ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (expected ? O_NOFOLLOW : 0)));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
    if (expected && (errno == ELOOP || errno == ENOTDIR || errno == ENOENT)) {
      return {Failure::kChangedDuringRun, path};
    }
    return {Failure::kCannotRead, path, SystemError(errno)};
  }
  if (expected && !SameFile(info, *expected)) return {Failure::kChangedDuringRun, path};
  listing->folder = IdentityOf(info);
  DIR* folder = ::fdopendir(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!folder) return {Failure::kCannotRead, path, SystemError(errno)};
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat link_info {};
    struct stat target {};
    FolderEntry listed{name, FolderEntry::Kind::kSpecial};
    if (StatIn(fd.get(), name, &link_info)) {
      listed.link = S_ISLNK(link_info.st_mode);
      listed.identity = IdentityOf(link_info);
      if (S_ISDIR(link_info.st_mode)) {
        listed.kind = FolderEntry::Kind::kFolder;
      } else if (S_ISREG(link_info.st_mode)) {
        listed.kind = FolderEntry::Kind::kFile;
      } else if (!listed.link) {
        listed.kind = FolderEntry::Kind::kSpecial;
      } else if (::fstatat(fd.get(), name.c_str(), &target, 0) != 0) {
        listed.kind = FolderEntry::Kind::kDanglingLink;
      } else if (S_ISREG(target.st_mode)) {
        listed.kind = FolderEntry::Kind::kFile;
      } else if (S_ISDIR(target.st_mode)) {
        listed.kind = FolderEntry::Kind::kFolderLink;
      }
    }
    listing->entries.push_back(std::move(listed));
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
