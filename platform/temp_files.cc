#include "platform/temp_files.h"

#include <cstdio>

namespace skarvel {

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
  for (const std::string& path : paths_) std::remove(path.c_str());
  paths_.clear();
}

}  // namespace skarvel
