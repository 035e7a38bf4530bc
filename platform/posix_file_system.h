// Files on POSIX systems.
#pragma once

#include "engine/file_system.h"
#include "platform/temp_files.h"

namespace skarvel {

class PosixFileSystem final : public FileSystem {
 public:
  // `temp_files` lists the temporary files of the runs as they go.
  explicit PosixFileSystem(TempFiles& temp_files) : temp_files_(temp_files) {}

  std::string_view PathSeparators() const override { return "/"; }
  Status Open(const std::string& path, std::unique_ptr<OpenedFile>* file) override;
  bool Exists(const std::string& path) override;
  Status ReadFile(const std::string& path, WorkBuffer& buffer, std::size_t head,
                  std::size_t tail) override;
  Status WriteFile(const std::string& path, std::string_view data) override;
  bool IsFolder(const std::string& path) override;
  Status Identify(const std::string& path, FileIdentity* identity) override;
  Status ResolvePath(const std::string& path, std::string* resolved) override;
  Status ListFolder(const std::string& path, std::vector<FolderEntry>* entries) override;

 private:
  TempFiles& temp_files_;
};

}  // namespace skarvel
