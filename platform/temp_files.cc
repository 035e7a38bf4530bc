/*
 * Tracks, under one mutex, the temporary files a run makes: each creation lists its file under the
 * lock, and RemoveAll deletes them and sets a flag that makes later creations fail with EINTR and
 * Finish skip its step.
 */
#include "platform/temp_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace skarvel {

int TempFiles::Create(std::string& path_template) {
  std::lock_guard lock(mutex_);
  if (interrupted_) {
    errno = EINTR;
    return -1;
  }
  // Listed only on success; O_CLOEXEC closes the descriptor across exec.
  const int fd = ::mkostemp(path_template.data(), O_CLOEXEC);
  if (fd >= 0) paths_.insert(path_template);
  return fd;
}

int TempFiles::CreateIn(int folder, const std::string& folder_path, std::string& name_template) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::lock_guard lock(mutex_);
  if (interrupted_) {
    errno = EINTR;
    return -1;
  }
  const std::size_t end = name_template.size();
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t at = end - 6; at < end; ++at) {
      // One of 62 letters per character; sizeof counts the closing NUL, hence the minus one.
      name_template[at] = kLetters[random_() % (sizeof kLetters - 1)];
    }
    const std::string path = folder_path + name_template;
    const int fd = ::openat(folder, name_template.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // A file made and not listed would outlive the run.
      try {
        paths_.insert(path);
      } catch (...) {
        ::unlinkat(folder, name_template.c_str(), 0);
        ::close(fd);
        throw;
      }
      return fd;
    }
    // Only a taken name retries; other errors keep openat's errno, and after 100 taken names it
    // stays EEXIST.
    if (errno != EEXIST) return -1;
  }
  return -1;
}

void TempFiles::Add(const std::string& path) {
  std::lock_guard lock(mutex_);
  paths_.insert(path);
}

void TempFiles::Forget(const std::string& path) {
  std::lock_guard lock(mutex_);
  paths_.erase(path);
}

void TempFiles::RemoveAll() {
  std::lock_guard lock(mutex_);
  // Set first, under the lock, so nothing can be created or finished once removal starts.
  interrupted_ = true;
  for (const std::string& path : paths_) std::remove(path.c_str());
  paths_.clear();
}

}  // namespace skarvel
