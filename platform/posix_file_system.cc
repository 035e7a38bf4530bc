#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/posix_file_system.h"

namespace skarvel {
namespace {

std::string SystemError(int error) {
  return std::strerror(error);
}

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes the file and reports whether everything written reached it.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool WriteAll(int fd, const char* data, std::size_t size, std::string* reason) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, std::min<std::size_t>(size, 1 << 30));
    if (written < 0) {
      if (errno == EINTR) continue;
      *reason = SystemError(errno);
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CopyContents(int from, int to, std::string* reason) {
  for (;;) {
    const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (copied == 0) return true;
    if (copied > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
    *reason = SystemError(errno);
    return false;
  }
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      *reason = SystemError(errno);
      return false;
    }
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got), reason)) return false;
  }
}

// A new file beside `near`, open for writing, that is removed again unless Keep is called.
class TempFile {
 public:
  explicit TempFile(const std::string& near)
      : path_(FolderOf(near) + ".skarvel-XXXXXX"), fd_(::mkostemp(path_.data(), O_CLOEXEC)) {}
  ~TempFile() {
    if (!kept_ && fd_.valid()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool valid() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }

  // Gives the file the owner and permission bits of `model`.
  void TakeModeOf(const struct stat& model) {
    (void)::fchown(fd_.get(), model.st_uid, model.st_gid);  // only root may give files away
    ::fchmod(fd_.get(), model.st_mode & 07777);
  }

  bool Close(std::string* reason) {
    if (fd_.Close() != 0) {
      *reason = SystemError(errno);
      return false;
    }
    return true;
  }

  void Keep() { kept_ = true; }

 private:
  std::string path_;
  UniqueFd fd_;
  bool kept_ = false;
};

}  // namespace

Status PosixFileSystem::ReadFile(const std::string& path, WorkBuffer& buffer, std::size_t head,
                                 std::size_t tail) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {Failure::kNotFound, path};
    return {Failure::kCannotRead, path, SystemError(errno)};
  }
  if (S_ISDIR(info.st_mode)) return {Failure::kIsFolder, path};
  if (!S_ISREG(info.st_mode)) return {Failure::kNotRegularFile, path};
  // Opened for writing too: a file that cannot be written cannot be compacted.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
    return {Failure::kCannotRead, path, SystemError(errno)};
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  buffer.data = std::make_unique_for_overwrite<char[]>(head + size + tail);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd.get(), buffer.data.get() + head + done, size - done);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return {Failure::kCannotRead, path, SystemError(errno)};
    }
    done += static_cast<std::size_t>(got);
  }
  buffer.size = head + done + tail;
  return {};
}

Status PosixFileSystem::WriteTempBeside(const std::string& path, std::string_view data,
                                        std::string* temp_path) {
  std::string reason;
  struct stat original {};
  if (::stat(path.c_str(), &original) != 0)
    return {Failure::kCannotWrite, path, SystemError(errno)};
  TempFile temp(path);
  if (!temp.valid()) return {Failure::kCannotWrite, path, SystemError(errno)};
  temp.TakeModeOf(original);
  if (!WriteAll(temp.fd(), data.data(), data.size(), &reason) || !temp.Close(&reason)) {
    return {Failure::kCannotWrite, path, reason};
  }
  temp.Keep();
  *temp_path = temp.path();
  return {};
}

namespace {

// Copies the file at `from` beside `to` and then puts the copy in its place,
// so that a failed copy leaves an older file of that name as it was.
bool CopyFile(const std::string& from, const std::string& to, std::string* reason) {
  UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!source.valid() || ::fstat(source.get(), &info) != 0) {
    *reason = SystemError(errno);
    return false;
  }
  TempFile temp(to);
  if (!temp.valid()) {
    *reason = SystemError(errno);
    return false;
  }
  temp.TakeModeOf(info);
  if (!CopyContents(source.get(), temp.fd(), reason) || !temp.Close(reason)) return false;
  if (::rename(temp.path().c_str(), to.c_str()) != 0) {
    *reason = SystemError(errno);
    return false;
  }
  temp.Keep();
  return true;
}

// Gives the file at `from` the name `to` as well, replacing any file of that
// name. Returns false with errno set when the file system has no such links.
bool LinkFile(const std::string& from, const std::string& to) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string link = FolderOf(to) + ".skarvel-" + std::to_string(random());
    if (::link(from.c_str(), link.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool renamed = ::rename(link.c_str(), to.c_str()) == 0;
    const int error = errno;
    // A rename onto another name of the same file does nothing.
    ::unlink(link.c_str());
    errno = error;
    return renamed;
  }
  return false;
}

}  // namespace

Status PosixFileSystem::MakeBackup(const std::string& from, const std::string& to) {
  if (LinkFile(from, to)) return {};
  if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP && errno != ENOSYS &&
      errno != EOPNOTSUPP) {
    return {Failure::kCannotBackUp, to, SystemError(errno)};
  }
  std::string reason;
  if (!CopyFile(from, to, &reason)) return {Failure::kCannotBackUp, to, reason};
  return {};
}

Status PosixFileSystem::ReplaceFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return {Failure::kCannotReplace, to, SystemError(errno)};
  }
  return {};
}

void PosixFileSystem::RemoveFile(const std::string& path) {
  ::unlink(path.c_str());
}

}  // namespace skarvel
