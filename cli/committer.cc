/*
 * Queues prepared files and commits them a batch at a time, either on the worker thread or, when
 * that thread could not be started, on the thread that calls Add, CommitWaiting or Finish. Every
 * access to waiting_, flush_ and finishing_ happens under mutex_; room_ wakes adders once Take
 * empties the queue, and arrived_ wakes the worker. Commit syncs once per batch, then commits each
 * file and hands its status to store_.
 */
#include "cli/committer.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace skarvel {

Committer::Committer(FileSystem& file_system, CompactOptions options, std::size_t most_waiting,
                     Store store)
    : file_system_(file_system),
      options_(options),
      store_(std::move(store)),
      most_waiting_(std::clamp<std::size_t>(most_waiting, 1, kMostWaiting)),
      batch_(std::min(kBatch, most_waiting_)) {
  file_system_.BatchSyncs();
  try {
    thread_ = std::thread([this] { CommitAsTheyCome(); });
  } catch (const std::system_error&) {
    // No thread: Add and CommitWaiting do it.
  }
}

void Committer::Add(std::size_t index, PreparedFile file) {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [this] { return waiting_.size() < most_waiting_; });
  waiting_.emplace_back(index, std::move(file));
  if (waiting_.size() < batch_) return;
  if (thread_.joinable()) {
    arrived_.notify_one();
  } else {
    Batch batch = Take();
    // The lock is released before committing, so other threads can keep adding while this batch
    // syncs.
    lock.unlock();
    Commit(batch);
  }
}

void Committer::CommitWaiting() {
  std::unique_lock lock(mutex_);
  if (thread_.joinable()) {
    flush_ = true;
    arrived_.notify_one();
    return;
  }
  Batch batch = Take();
  lock.unlock();
  Commit(batch);
}

Status Committer::Finish() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      finishing_ = true;
    }
    arrived_.notify_one();
    thread_.join();
  }
  // Once the worker has been joined, this commits on the caller's thread whatever is left.
  CommitWaiting();
  return file_system_.SyncWrites();
}

Committer::Batch Committer::Take() {
  Batch batch;
  batch.swap(waiting_);
  room_.notify_all();
  return batch;
}

void Committer::CommitAsTheyCome() {
  for (;;) {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return waiting_.size() >= batch_ || flush_ || finishing_; });
    // The worker exits only when nothing is waiting; if files still wait when finishing, it takes
    // them as one more batch first.
    if (waiting_.empty() && finishing_) return;
    flush_ = false;
    Batch batch = Take();
    lock.unlock();
    Commit(batch);
  }
}

void Committer::Commit(Batch& batch) {
  if (batch.empty()) return;
  const Status synced = file_system_.SyncWrites();
  for (auto& [index, file] : batch) {
    // Starts from the sync's failure, so each file of a batch whose sync failed is reported as
    // unwritable, with the sync's reason.
    Status status(Failure::kCannotWrite, file.path, synced.reason());
    try {
      if (synced.ok()) status = CommitFile(file, file_system_, options_);
    } catch (const std::bad_alloc&) {
      status = {Failure::kOutOfMemory, file.path};
    }
    // Releases the file's descriptors before store_ sees it.
    file.file.reset();
    store_(index, status, file);
  }
}

}  // namespace skarvel
