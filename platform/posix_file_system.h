// Files on POSIX systems.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>

#include "engine/file_system.h"
#include "platform/temp_files.h"

namespace skarvel {

// When the data and names a run writes reach the disk: file by file, or, for
// a batched run, at its calls of SyncWrites.
class SyncPlan {
 public:
  bool batched() const { return batched_; }
  void Batch() { batched_ = true; }

  // Makes the folder entry of `path` durable now, or at the next Sync of a
  // batched run.
  void SyncFolderOf(const std::string& path);
  // Makes all that was written on the file systems of a batched run durable.
  bool Sync();

 private:
  bool batched_ = false;
  std::mutex mutex_;
  std::map<dev_t, std::string> folders_;  // one folder on each file system written
};

class PosixFileSystem final : public FileSystem {
 public:
  // `temp_files` lists the temporary files of the runs as they go. A file of
  // a run's that no run holds and that is older than `leftover_age` seconds
  // is a killed run's, which RemoveLeftover removes.
  explicit PosixFileSystem(TempFiles& temp_files, time_t leftover_age = 60)
      : temp_files_(temp_files), leftover_age_(leftover_age) {}

  std::string_view PathSeparators() const override { return "/"; }
  using FileSystem::Open;
  Status Open(const std::string& path, const FoundFile* found,
              std::unique_ptr<OpenedFile>* file) override;
  bool Exists(const std::string& path) override;
  Status ReadFile(const std::string& path, PaddedPage& page) override;
  Status WriteFile(const std::string& path, std::string_view data) override;
  Status WriteCopyOf(const std::string& model, const std::string& path,
                     std::string_view data) override;
  bool IsCopyOf(const std::string& model, const std::string& path) override;
  Status MakeFolders(const std::string& path) override;
  Status RemoveFile(const std::string& path) override;
  Status RemoveRegularFile(const std::string& path, const FileIdentity* folder) override;
  bool RemoveLeftover(const std::string& path, const FileIdentity& folder) override;
  bool IsFolder(const std::string& path) override;
  Status Identify(const std::string& path, FileIdentity* identity) override;
  Status ResolvePath(const std::string& path, std::string* resolved) override;
  Status ListFolder(const std::string& path, const FileIdentity* expected,
                    FolderListing* listing) override;
  void BatchSyncs() override { sync_plan_.Batch(); }
  Status SyncWrites() override;

 private:
  // WriteFile's work.
  Status WriteAtomically(const std::string& path, std::string_view data);

  TempFiles& temp_files_;
  const time_t leftover_age_;
  SyncPlan sync_plan_;
};

}  // namespace skarvel
