// The temporary files a run has made and not yet put in place, so that an
// interrupted run can remove them.
#pragma once

#include <mutex>
#include <random>
#include <set>
#include <string>

namespace skarvel {

class TempFiles {
 public:
  // Makes a new file from `path_template`, whose last six characters are
  // "XXXXXX", and lists it; returns its descriptor, or -1 with errno set
  // (EINTR once the run is interrupted).
  // New names are made one at a time: threads that make them at once in one
  // folder only wait for each other in the kernel, and slower than here.
  int Create(std::string& path_template);
  // The same in the open folder `folder`, whose path is `folder_path` (empty,
  // or ending in "/"): `name_template` is a name in it, and never follows a
  // link planted there.
  int CreateIn(int folder, const std::string& folder_path, std::string& name_template);

  void Add(const std::string& path);
  void Forget(const std::string& path);

  // Removes every file still listed, for the end of an interrupted run, and
  // lets no step that Finish runs start afterwards.
  void RemoveAll();

  // Runs `step`, a run's last changes to the user's files, unless the run was
  // interrupted; so an interrupted run either did all of them or none.
  template <typename Step>
  bool Finish(Step step) {
    std::lock_guard lock(mutex_);
    if (interrupted_) return false;
    step();
    return true;
  }

 private:
  std::recursive_mutex mutex_;  // Finish's steps list and forget files too
  std::set<std::string> paths_;
  bool interrupted_ = false;
  std::mt19937_64 random_{std::random_device{}()};
};

}  // namespace skarvel
