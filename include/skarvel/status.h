// The outcome of a file operation: success, or what failed, on which path,
// and the system's own reason. Worded for the user only at the edges.
#pragma once

#include "skarvel/api.h"

#include <string>
#include <utility>

namespace skarvel {

enum class Failure {
  kNone,
  kNotFound,
  kDanglingLink,
  kIsFolder,
  kNotRegularFile,
  kReadOnly,
  kBusy,  // another run, or another program, holds the file
  kCannotRead,
  kCannotListFolder,
  kCannotWrite,
  kCannotCreate,  // a new file, as for output elsewhere
  kChangedDuringRun,
  kCannotBackUp,
  kCannotReplace,
  kLeftAside,   // nothing is under the file's name; the reason is where its text is
  kBackupLost,  // the file was compacted, but its original could not be kept
  kOutOfMemory,
  kNotAPage,              // neither named as a page nor HTML by its content
  kBinaryContent,         // binary data near its start, as in an image
  kWideEncoding,          // UTF-16 or UTF-32, which compacting would damage; the
                          // reason names the encoding
  kOutputIsInput,         // the output named is the input, or its backup
  kBackupIsPage,          // the backup folder would put the backup on the file itself
  kNoBackup,              // a restore found no backup
  kEditedSinceCompacted,  // a restore found the file is not its backup compacted
};

// The failure's name in English, for logs: "not found", "busy"... Never null.
SKARVEL_API const char* FailureName(Failure failure);

// Returned by every call that can fail: a caller that drops it drops the
// only word of what went wrong.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Failure failure, std::string path, std::string reason = {})
      : failure_(failure), path_(std::move(path)), reason_(std::move(reason)) {}

  bool ok() const { return failure_ == Failure::kNone; }
  Failure failure() const { return failure_; }
  // The path the failure concerns: the file, or its backup for kCannotBackUp.
  const std::string& path() const { return path_; }
  // The system's text for the error, in the user's language; may be empty.
  const std::string& reason() const { return reason_; }
  // In English, for logs: "ok", or the failure's name, the path and the
  // system's reason: "busy: /srv/www/index.html".
  SKARVEL_API std::string ToString() const;

 private:
  Failure failure_ = Failure::kNone;
  std::string path_;
  std::string reason_;
};

}  // namespace skarvel
