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

// A file opened for one run. It stays the run's own until this object goes:
// another run on the same file meanwhile is refused as busy. A replacement
// written and not put in place is removed then, as on every failure.
class OpenedFile {
 public:
  virtual ~OpenedFile() = default;

  // Reads the whole file into `buffer`, leaving `head` bytes before it and
  // `tail` bytes after it for the caller to fill. Fails with kCannotRead.
  virtual Status Read(WorkBuffer& buffer, std::size_t head, std::size_t tail) = 0;

  // Writes `data` completely to a new file beside the file, with its owner,
  // permissions and other metadata where the system allows. Fails with
  // kCannotWrite.
  virtual Status WriteReplacement(std::string_view data) = 0;

  // Fails with kChangedDuringRun unless the file on disk is still the one
  // that was read: the same file, size and modification time.
  virtual Status CheckUnchanged() = 0;

  // Makes `backup_path` hold the file as it is, replacing any file of that
  // name. Fails with kCannotBackUp.
  virtual Status MakeBackup(const std::string& backup_path) = 0;

  // Keeps the file as it is at `backup_path` and puts the replacement in its
  // place. Fails with kCannotBackUp or kCannotReplace, the file unchanged.
  virtual Status Replace(const std::string& backup_path) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The characters that separate folders in a path on this system.
  virtual std::string_view PathSeparators() const = 0;

  // Opens the file at `path` for a run, following symbolic links. Fails with
  // kNotFound, kDanglingLink, kIsFolder, kNotRegularFile, kReadOnly, kBusy,
  // kCannotRead or kCannotWrite.
  virtual Status Open(const std::string& path, std::unique_ptr<OpenedFile>* file) = 0;

  // Whether anything, even a dangling link, has the name `path`.
  virtual bool Exists(const std::string& path) = 0;
};

}  // namespace skarvel
