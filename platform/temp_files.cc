#include "platform/temp_files.h"

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>

namespace skarvel {

int TempFiles::Create(std::string& path_template) {
  std::lock_guard lock(mutex_);
  if (interrupted_) {
    errno = EINTR;
    return -1;
  }
  const int fd = ::mkostemp(path_template.data(), O_CLOEXEC);
  if (fd >= 0) paths_.insert(path_template);
  return fd;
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
  interrupted_ = true;
  for (const std::string& path : paths_) std::remove(path.c_str());
  paths_.clear();
}

}  // namespace skarvel
