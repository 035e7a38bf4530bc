// Files on Windows, through the wide API and extended-length paths.
#pragma once

#include "engine/file_system.h"
#include "platform/stop_gate.h"
#include "platform/windows_replace_calls.h"

namespace skarvel {

class WindowsFileSystem final : public FileSystem {
 public:
  // The file system as this process's runs use it.
  WindowsFileSystem() : WindowsFileSystem(ProcessStopGate(), real_calls_) {}
  // Backups and replaces pass `gate`, and go through `calls`.
  WindowsFileSystem(StopGate& gate, ReplaceCalls& calls) : gate_(gate), calls_(calls) {}

  std::string_view PathSeparators() const override { return "\\/"; }
  using FileSystem::Open;
  Status Open(const std::string& path, const FoundFile* found,
              std::unique_ptr<OpenedFile>* file) override;
  bool Exists(const std::string& path) override;
  Status ReadFile(const std::string& path, PaddedPage& page) override;
  Status WriteFile(const std::string& path, std::string_view data) override;
  Status WriteCopyOf(const std::string& model, const std::string& path,
                     std::string_view data) override;
  Status MakeFolders(const std::string& path) override;
  Status RemoveFile(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  Status Identify(const std::string& path, FileIdentity* identity) override;
  Status ResolvePath(const std::string& path, std::string* resolved) override;
  Status ListFolder(const std::string& path, const FileIdentity* expected,
                    FolderListing* listing) override;

 private:
  ReplaceCalls real_calls_;
  StopGate& gate_;
  ReplaceCalls& calls_;
};

// The system's own text for a Windows error code, in the user's language.
std::string SystemErrorText(unsigned long error);

// Whether `path` names a file that exists and is no folder. Wildcards name no file.
bool IsExistingFile(const std::string& path);

// `path` with the file's name as the file system stores it, where the path
// gave it in other letter case or by its short name.
std::string StoredPath(const std::string& path);

}  // namespace skarvel
