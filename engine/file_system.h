// File access for a run, behind an interface so that every failure can be
// tested. One implementation per operating system lives in platform/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/padded_page.h"
#include "skarvel/status.h"

namespace skarvel {

// A file opened for one run. It stays the run's own until this object goes:
// another run on the same file meanwhile is refused as busy. A replacement
// written and not put in place is removed then, as on every failure.
class OpenedFile {
 public:
  virtual ~OpenedFile() = default;

  // Reads the file into `page`, to its end whatever size it claims, or its
  // first `most` bytes only. Fails with kCannotRead.
  virtual Status Read(PaddedPage& page, std::size_t most = SIZE_MAX) = 0;

  // The size the file had when it was opened.
  virtual std::uint64_t Size() const = 0;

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

  // Reads the backup at `backup_path` into `page` for a restore: a regular
  // file, never what a link leads to. Fails with kNotFound, kNotRegularFile
  // or kCannotRead.
  virtual Status ReadBackup(const std::string& backup_path, PaddedPage& page) {
    (void)page;
    return {Failure::kCannotRead, backup_path};
  }

  // As WriteReplacement, for a restore: `data`, the backup ReadBackup read,
  // with the file's owner and permissions and the backup's times.
  virtual Status WriteRestoration(std::string_view data) {
    (void)data;
    return {Failure::kCannotWrite, ""};
  }

  // Makes `data` the copy of the file named by its name and `suffix` (a
  // compressed one that a web server sends in its place), with the
  // permission bits and modification time the file has once committed:
  // written beside it and put in place of whatever that name holds, a link
  // included, never through it. Where this system keeps no such copies, it
  // fails with kCannotWrite.
  virtual Status WriteCopy(std::string_view suffix, std::string_view data) {
    (void)data;
    return {Failure::kCannotWrite, std::string(suffix)};
  }

  // Whether the copy named by `suffix` is a regular file with the file's
  // modification time, as WriteCopy left it.
  virtual bool IsCopyUpToDate(std::string_view suffix) {
    (void)suffix;
    return false;
  }

  // Removes the copy named by `suffix`, where there is one. Fails with
  // kCannotWrite.
  virtual Status RemoveCopy(std::string_view suffix) {
    (void)suffix;
    return {};
  }

  // Keeps the file as it is at `backup_path`, unless that is empty, and puts
  // the replacement in its place. Fails with kCannotBackUp or
  // kCannotReplace, the file unchanged. The replacement's data is on disk
  // before it takes the file's name (unless the file system batches syncs,
  // when the caller sees to it with SyncWrites), so that a power loss leaves
  // the old file or the new one under the name.
  virtual Status Replace(const std::string& backup_path) = 0;
};

// Which file a name leads to: two names with the same identity, through
// links, hard links or other spellings of a path, are one file.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool regular = false;  // a file, not a folder, device, pipe or socket

  friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.volume == b.volume && a.file == b.file;
  }
};

// Where a walk through a tree found a file: its folder and the file itself
// (never a link), as they were then. Opened with one, the file is refused
// unless it is still that file in that folder: a name swapped for a link, or
// a folder on its path swapped for one, leads nowhere else.
struct FoundFile {
  FileIdentity folder;
  FileIdentity file;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The characters that separate folders in a path on this system.
  virtual std::string_view PathSeparators() const = 0;

  // Lets the caller make written replacements durable many at a time with
  // SyncWrites, instead of each one on its own in Replace: for runs over
  // many files, where one sync per file would cost more than the run.
  virtual void BatchSyncs() {}
  // Makes durable all this file system has written, the folder entries of
  // names given or changed among it. Fails with kCannotWrite.
  virtual Status SyncWrites() { return {}; }

  // Opens the file at `path` for a run, following symbolic links, or, with
  // `found`, only the very file a walk found there (else kChangedDuringRun).
  // Fails with kNotFound, kDanglingLink, kIsFolder, kNotRegularFile,
  // kReadOnly, kBusy, kCannotRead or kCannotWrite.
  virtual Status Open(const std::string& path, const FoundFile* found,
                      std::unique_ptr<OpenedFile>* file) = 0;
  Status Open(const std::string& path, std::unique_ptr<OpenedFile>* file) {
    return Open(path, nullptr, file);
  }

  // Whether anything, even a dangling link, has the name `path`.
  virtual bool Exists(const std::string& path) = 0;

  // Reads the whole file at `path` into `page`, following links, for a run
  // that leaves it untouched. Fails with kNotFound, kDanglingLink, kIsFolder,
  // kNotRegularFile or kCannotRead.
  virtual Status ReadFile(const std::string& path, PaddedPage& page) = 0;

  // Makes the file at `path` hold `data`: written beside it and put in its
  // place in one step, so that a failure leaves an older file as it was.
  // Fails with kCannotWrite.
  virtual Status WriteFile(const std::string& path, std::string_view data) = 0;

  // As WriteFile, for a copy that stands in for the file at `model` (a
  // compressed one that a web server sends in its place): the copy gets the
  // model's permission bits and modification time. Where this system keeps
  // no such copies, it fails with kCannotWrite.
  virtual Status WriteCopyOf(const std::string& model, const std::string& path,
                             std::string_view data) {
    (void)model;
    (void)data;
    return {Failure::kCannotWrite, path};
  }

  // Whether the file at `path` is such a copy of the file at `model` and up
  // to date: it has the model's modification time.
  virtual bool IsCopyOf(const std::string& model, const std::string& path) {
    (void)model;
    (void)path;
    return false;
  }

  // Makes the folder at `path` and those above it that are missing. Fails
  // with kCannotBackUp, since backup folders are what it makes.
  virtual Status MakeFolders(const std::string& path) { return {Failure::kCannotBackUp, path}; }

  // Removes the file at `path` (a link, not what it leads to). Fails with
  // kCannotWrite.
  virtual Status RemoveFile(const std::string& path) { return {Failure::kCannotWrite, path}; }

  // Removes the regular file at `path`, never a link, a folder or what a
  // link leads to; with `folder`, only while its folder is still that one.
  // Fails with kNotFound, kNotRegularFile, kChangedDuringRun or kCannotWrite.
  virtual Status RemoveRegularFile(const std::string& path, const FileIdentity* folder) {
    (void)folder;
    return RemoveFile(path);
  }

  // Removes the file at `path`, in the folder `folder` that a walk found,
  // where it is one this program's runs make for a moment, left by a run
  // that was killed: one that no live run holds. Returns whether it did.
  virtual bool RemoveLeftover(const std::string& path, const FileIdentity& folder) {
    (void)path;
    (void)folder;
    return false;
  }

  // Whether `path` names a folder, or a link to one.
  virtual bool IsFolder(const std::string& path) = 0;

  // The identity of the file `path` leads to, following links. Fails with
  // kNotFound, kDanglingLink or kCannotRead.
  virtual Status Identify(const std::string& path, FileIdentity* identity) = 0;

  // `path` made absolute, with every link in it followed. Fails with
  // kNotFound, kDanglingLink or kCannotRead.
  virtual Status ResolvePath(const std::string& path, std::string* resolved) = 0;

  struct FolderEntry {
    enum class Kind {
      kFile,          // a file, or a link to one (then `link` is set)
      kFolder,        // a folder itself, never a link to one, so that
                      // walking folders can never go round in a loop
      kFolderLink,    // a link to a folder
      kDanglingLink,  // a link to nothing
      kSpecial,       // a device, pipe or socket
    };
    std::string name;
    Kind kind;
    bool link = false;
    FileIdentity identity{};  // of the entry itself, where the system tells
  };

  struct FolderListing {
    FileIdentity folder{};  // where the system tells
    std::vector<FolderEntry> entries;
  };

  // The entries of the folder at `path`, in no particular order. With
  // `expected`, only while `path` is still that folder (else
  // kChangedDuringRun). Fails with kCannotRead.
  virtual Status ListFolder(const std::string& path, const FileIdentity* expected,
                            FolderListing* listing) = 0;
};

}  // namespace skarvel
