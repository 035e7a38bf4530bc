// Puts prepared files in place a batch at a time, each batch after one sync
// that makes all their replacements durable: one sync per file would cost
// more than the rest of the run.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/compact_file.h"
#include "engine/file_system.h"
#include "skarvel/status.h"

namespace skarvel {

// Works on a thread of its own, so that syncing one batch overlaps
// compacting the next; where no thread can be had, the callers' threads do
// the work.
class Committer {
 public:
  // Told how each file went, once it is committed or has failed.
  using Store = std::function<void(std::size_t index, Status status, PreparedFile& file)>;

  // At most `most_waiting` files wait at once, each holding its descriptors.
  Committer(FileSystem& file_system, CompactOptions options, std::size_t most_waiting, Store store);
  Committer(const Committer&) = delete;
  Committer& operator=(const Committer&) = delete;
  // A run that ends normally has finished it already, and reported how.
  ~Committer() { static_cast<void>(Finish()); }

  // Hands over a prepared file; waits while too many are waiting, since each
  // holds its file open.
  void Add(std::size_t index, PreparedFile file);

  // Commits what waits, however few: for a caller that adds no more.
  void CommitWaiting();

  // Commits the rest, and makes the folder entries of the last batch durable.
  Status Finish();

 private:
  using Batch = std::vector<std::pair<std::size_t, PreparedFile>>;
  static constexpr std::size_t kBatch = 256;
  static constexpr std::size_t kMostWaiting = 512;

  Batch Take();
  void CommitAsTheyCome();
  void Commit(Batch& batch);

  FileSystem& file_system_;
  const CompactOptions options_;
  const Store store_;
  const std::size_t most_waiting_;
  const std::size_t batch_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::condition_variable room_;
  Batch waiting_;
  bool flush_ = false;
  bool finishing_ = false;
  std::thread thread_;
};

}  // namespace skarvel
