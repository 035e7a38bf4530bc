// The temporary files a run has made and not yet put in place, so that an
// interrupted run can remove them.
#pragma once

#include <mutex>
#include <set>
#include <string>

namespace skarvel {

class TempFiles {
 public:
  void Add(const std::string& path);
  void Forget(const std::string& path);
  // Removes every file still listed; for the end of an interrupted run.
  void RemoveAll();

 private:
  std::mutex mutex_;
  std::set<std::string> paths_;
};

}  // namespace skarvel
