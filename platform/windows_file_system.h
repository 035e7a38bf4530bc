// Files on Windows, through the wide API and extended-length paths.
#pragma once

#include "engine/file_system.h"

namespace skarvel {

class WindowsFileSystem final : public FileSystem {
 public:
  std::string_view PathSeparators() const override { return "\\/"; }
  Status Open(const std::string& path, std::unique_ptr<OpenedFile>* file) override;
  bool Exists(const std::string& path) override;
};

// Whether `path` names a file that exists and is no folder. Wildcards name no file.
bool IsExistingFile(const std::string& path);

// `path` with the file's name as the file system stores it, where the path
// gave it in other letter case or by its short name.
std::string StoredPath(const std::string& path);

}  // namespace skarvel
