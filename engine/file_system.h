// File access for a run, behind an interface so that every failure can be
// tested. One implementation per operating system lives in platform/.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/status.h"

namespace skarvel {

// Bytes of a file, with room before and after them.
struct WorkBuffer {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The characters that separate folders in a path on this system.
  virtual std::string_view PathSeparators() const = 0;

  // Reads the whole regular file at `path` into `buffer`, leaving `head` bytes
  // before it and `tail` bytes after it for the caller to fill. The file must
  // also be writable, since the run is going to replace it. Fails with
  // kNotFound, kIsFolder, kNotRegularFile or kCannotRead.
  virtual Status ReadFile(const std::string& path, WorkBuffer& buffer, std::size_t head,
                          std::size_t tail) = 0;

  // Writes `data` completely to a new file in the folder of `path`, with the
  // permission bits of the file at `path`, and closes it. Fails with kCannotWrite.
  virtual Status WriteTempBeside(const std::string& path, std::string_view data,
                                 std::string* temp_path) = 0;

  // Makes `to` hold the file at `from` as it is, replacing any file of that
  // name: another name for the same file where the file system allows, a copy
  // otherwise. Fails with kCannotBackUp.
  virtual Status MakeBackup(const std::string& from, const std::string& to) = 0;

  // Puts the file `from` in the place of `to` in one step. Fails with kCannotReplace.
  virtual Status ReplaceFile(const std::string& from, const std::string& to) = 0;

  virtual void RemoveFile(const std::string& path) = 0;
};

}  // namespace skarvel
