// The file system of the machine the program runs on.
#pragma once

#include "engine/file_system.h"

namespace skarvel {

class RealFileSystem final : public FileSystem {
 public:
  ReadStatus ReadFile(const std::string& path, WorkBuffer& buffer, std::size_t head,
                      std::size_t tail, std::string* reason) override;
  bool WriteTempBeside(const std::string& path, std::string_view data, std::string* temp_path,
                       std::string* reason) override;
  bool MakeBackup(const std::string& from, const std::string& to, std::string* reason) override;
  bool ReplaceFile(const std::string& from, const std::string& to, std::string* reason) override;
  void RemoveFile(const std::string& path) override;
};

// Whether `path` names a file that exists and is no folder. Wildcards name no file.
bool IsExistingFile(const std::string& path);

// `path` with the file's name as the file system stores it, where the path
// gave it in other letter case or by its short name.
std::string StoredPath(const std::string& path);

}  // namespace skarvel
