/*
 * Turns a Failure into a short English phrase, and a Status into a one-line message built from
 * that phrase, its path and its reason.
 */
#include "skarvel/status.h"

namespace skarvel {

const char* FailureName(Failure failure) {
  switch (failure) {
    case Failure::kNone:
      return "ok";
    case Failure::kNotFound:
      return "not found";
    case Failure::kDanglingLink:
      return "link to nothing";
    case Failure::kIsFolder:
      return "is a folder";
    case Failure::kNotRegularFile:
      return "not a regular file";
    case Failure::kReadOnly:
      return "read-only";
    case Failure::kBusy:
      return "busy";
    case Failure::kCannotRead:
      return "cannot read";
    case Failure::kCannotListFolder:
      return "cannot list folder";
    case Failure::kCannotWrite:
      return "cannot write";
    case Failure::kCannotCreate:
      return "cannot create";
    case Failure::kChangedDuringRun:
      return "changed during the run";
    case Failure::kCannotBackUp:
      return "cannot back up";
    case Failure::kCannotReplace:
      return "cannot replace";
    case Failure::kLeftAside:
      return "left aside";
    case Failure::kBackupLost:
      return "backup lost";
    case Failure::kOutOfMemory:
      return "out of memory";
    case Failure::kNotAPage:
      return "not a page";
    case Failure::kBinaryContent:
      return "binary content";
    case Failure::kWideEncoding:
      return "UTF-16 or UTF-32";
    case Failure::kOutputIsInput:
      return "output is the input";
    case Failure::kBackupIsPage:
      return "backup would be the file itself";
    case Failure::kNoBackup:
      return "no backup";
    case Failure::kEditedSinceCompacted:
      return "edited since it was compacted";
  }
  // Reached only by a value that no case names, such as an integer cast to Failure, so callers
  // always get a string back.
  return "unknown failure";
}

// For kNotFound with path "a/b.html" and reason "gone", the text is "not found: a/b.html (gone)";
// an empty path or reason drops its part.
std::string Status::ToString() const {
  std::string text = FailureName(failure_);
  // A status that is ok gives its name alone, whatever path or reason it holds.
  if (ok()) return text;
  if (!path_.empty()) text += ": " + path_;
  if (!reason_.empty()) text += " (" + reason_ + ")";
  return text;
}

}  // namespace skarvel
