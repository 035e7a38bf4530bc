// Files on POSIX systems.
#pragma once

#include "engine/file_system.h"

namespace skarvel {

class PosixFileSystem final : public FileSystem {
 public:
  std::string_view PathSeparators() const override { return "/"; }
  Status ReadFile(const std::string& path, WorkBuffer& buffer, std::size_t head,
                  std::size_t tail) override;
  Status WriteTempBeside(const std::string& path, std::string_view data,
                         std::string* temp_path) override;
  Status MakeBackup(const std::string& from, const std::string& to) override;
  Status ReplaceFile(const std::string& from, const std::string& to) override;
  void RemoveFile(const std::string& path) override;
};

}  // namespace skarvel
