// The files a run takes: those named on the command line, and with -r the
// pages in the folders named, each once, with where a walk found it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_system.h"
#include "skarvel/status.h"

namespace skarvel {

// A file the run takes, or a failure found on the way to it, which is
// reported in its place; and where a walk found it.
struct Target {
  std::string path;
  Status failure;
  std::optional<FoundFile> found;
  // The folder named on the command line that the walk found it in; empty
  // for a file named itself.
  std::string root{};

  const FoundFile* Found() const { return found ? &*found : nullptr; }
};

// Why a name was passed over, with a one-line notice.
enum class Skipped {
  kBackup,        // "BackUp - *" named on the command line
  kDanglingLink,  // a link to nothing
  kSpecialFile,   // a device, pipe or socket
  kLinkOutside,   // a link that leads out of the folders named
  kLinkToOther,   // a link to a file that is no page
};

struct WalkOptions {
  bool recursive = false;
  bool force = false;  // takes "BackUp - *" named on the command line too
  const std::vector<std::string>* extensions = nullptr;  // of pages, for -r
  std::string backup_dir;  // not walked where it lies inside a folder named
};

struct Targets {
  std::vector<Target> files;
  // Files a killed run left in the folders walked, with their folder.
  std::vector<std::pair<std::string, FileIdentity>> leftovers;
};

// The targets of `paths`, in their order and in name order within each
// folder. A file reached twice (named twice, by a link and its target, by
// two hard links) comes once: two runs on it at the same time would find
// each other busy, and the second would back up the first's result.
// `skipped` hears of each name passed over.
Targets FindTargets(const std::vector<std::string>& paths, FileSystem& file_system,
                    const WalkOptions& options,
                    const std::function<void(Skipped, const std::string&)>& skipped);

}  // namespace skarvel
