// File access for a run, behind an interface so that every failure can be tested.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace skarvel {

// Bytes of a file, with room before and after them.
struct WorkBuffer {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
};

enum class ReadStatus { kOk, kNotFound, kIsFolder, kFailed };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Reads the whole regular file at `path` into `buffer`, leaving `head` bytes
  // before it and `tail` bytes after it for the caller to fill. The file must
  // also be writable, since the run is going to replace it.
  virtual ReadStatus ReadFile(const std::string& path, WorkBuffer& buffer, std::size_t head,
                              std::size_t tail, std::string* reason) = 0;

  // Writes `data` completely to a new file in the folder of `path`, with the
  // permission bits of the file at `path`, and closes it.
  virtual bool WriteTempBeside(const std::string& path, std::string_view data,
                               std::string* temp_path, std::string* reason) = 0;

  // Makes `to` hold the file at `from` as it is, replacing any file of that
  // name: another name for the same file where the file system allows, a copy
  // otherwise.
  virtual bool MakeBackup(const std::string& from, const std::string& to, std::string* reason) = 0;

  // Puts the file `from` in the place of `to` in one step.
  virtual bool ReplaceFile(const std::string& from, const std::string& to, std::string* reason) = 0;

  virtual void RemoveFile(const std::string& path) = 0;
};

}  // namespace skarvel
