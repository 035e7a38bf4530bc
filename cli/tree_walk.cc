#include "cli/tree_walk.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "engine/compact_file.h"
#include "engine/page_check.h"

namespace skarvel {
namespace {

class TreeWalk {
 public:
  TreeWalk(FileSystem& file_system, const WalkOptions& options,
           const std::function<void(Skipped, const std::string&)>& skipped)
      : file_system_(file_system), options_(options), skipped_(skipped) {}

  Targets Find(const std::vector<std::string>& paths) {
    // Links found under -r are followed only to pages inside these folders.
    for (const std::string& path : paths) {
      std::string resolved;
      if (options_.recursive && file_system_.IsFolder(path) &&
          file_system_.ResolvePath(path, &resolved).ok()) {
        roots_.push_back(resolved);
      }
    }
    if (!options_.backup_dir.empty() &&
        !file_system_.Identify(options_.backup_dir, &backup_folder_).ok()) {
      backup_folder_ = {};
    }
    std::vector<Target> targets;
    for (const std::string& path : paths) {
      if (options_.recursive && file_system_.IsFolder(path)) {
        walk_root_ = path;
        Walk(path, nullptr, targets);
      } else if (IsBackupName(path) && !options_.force) {
        skipped_(Skipped::kBackup, path);
      } else {
        targets.push_back({path, {}, {}});
      }
    }
    Targets found;
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    for (Target& target : targets) {
      FileIdentity identity;
      if (target.found) {
        identity = target.found->file;
      } else if (!target.failure.ok() || !file_system_.Identify(target.path, &identity).ok()) {
        found.files.push_back(std::move(target));
        continue;
      }
      if (seen.insert({identity.volume, identity.file}).second) {
        found.files.push_back(std::move(target));
      }
    }
    // A link inside the tree leads to a page the walk found itself, which is
    // taken under its own name; one that leads elsewhere by now is not
    // followed.
    for (const std::string& link : links_) {
      FileIdentity identity;
      if (!file_system_.Identify(link, &identity).ok() ||
          !seen.count({identity.volume, identity.file})) {
        skipped_(Skipped::kLinkOutside, link);
      }
    }
    found.leftovers = std::move(leftovers_);
    return found;
  }

 private:
  bool IsBackupName(const std::string& path) const {
    return NamePart(path, file_system_.PathSeparators()).starts_with(kBackupPrefix);
  }

  bool IsPage(std::string_view name) const {
    return !name.starts_with(kBackupPrefix) && HasExtension(name, *options_.extensions);
  }

  // Whether `resolved`, a path with its links followed, lies in a folder named.
  bool InsideRoots(const std::string& resolved) const {
    const std::string_view separators = file_system_.PathSeparators();
    return std::any_of(roots_.begin(), roots_.end(), [&](const std::string& root) {
      const bool ends_with_separator =
          !root.empty() && separators.find(root.back()) != std::string_view::npos;
      return resolved.size() > root.size() && resolved.starts_with(root) &&
             (ends_with_separator || separators.find(resolved[root.size()]) != std::string::npos);
    });
  }

  // The pages in `folder` and below it, in name order, each with where it
  // was found: every later step acts on that very file in that very folder.
  // `expected` is the folder as its parent's listing showed it. Links to
  // folders are not followed, so no walk goes round in a loop; links to
  // pages inside the folders named wait in `links_`, since the page they
  // lead to is found by the walk itself.
  void Walk(const std::string& folder, const FileIdentity* expected, std::vector<Target>& targets) {
    FileSystem::FolderListing listing;
    if (Status listed = file_system_.ListFolder(folder, expected, &listing); !listed.ok()) {
      if (listed.failure() == Failure::kChangedDuringRun) {
        targets.push_back({folder, listed, {}});
      } else {
        targets.push_back({folder, {Failure::kCannotListFolder, folder, listed.reason()}, {}});
      }
      return;
    }
    auto& entries = listing.entries;
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    const std::string_view separators = file_system_.PathSeparators();
    const bool ends_with_separator =
        !folder.empty() && separators.find(folder.back()) != std::string::npos;
    const std::string prefix = ends_with_separator ? folder : folder + separators.front();
    using Kind = FileSystem::FolderEntry::Kind;
    for (const auto& entry : entries) {
      const std::string path = prefix + entry.name;
      if (entry.kind == Kind::kFolder) {
        const bool backups = backup_folder_.file != 0 && entry.identity == backup_folder_;
        if (!backups) Walk(path, entry.identity.file ? &entry.identity : nullptr, targets);
        continue;
      }
      if (entry.kind == Kind::kFile && !entry.link && entry.identity.file &&
          entry.name.find(".skarvel-") != std::string::npos) {
        leftovers_.push_back({path, listing.folder});
        continue;
      }
      if (!IsPage(entry.name)) continue;
      if (entry.kind == Kind::kDanglingLink) {
        skipped_(Skipped::kDanglingLink, path);
      } else if (entry.kind == Kind::kSpecial) {
        skipped_(Skipped::kSpecialFile, path);
      } else if (entry.kind == Kind::kFile && !entry.link) {
        std::optional<FoundFile> found;
        if (entry.identity.file) found = FoundFile{listing.folder, entry.identity};
        targets.push_back({path, {}, found, walk_root_});
      } else if (entry.kind == Kind::kFile) {
        std::string resolved;
        if (!file_system_.ResolvePath(path, &resolved).ok() || !InsideRoots(resolved)) {
          skipped_(Skipped::kLinkOutside, path);
        } else if (!IsPage(NamePart(resolved, separators))) {
          skipped_(Skipped::kLinkToOther, path);
        } else if (entry.identity.file) {
          links_.push_back(path);
        } else {
          targets.push_back({path, {}, {}, walk_root_});  // where the system tells no identities
        }
      }
    }
  }

  FileSystem& file_system_;
  const WalkOptions& options_;
  const std::function<void(Skipped, const std::string&)>& skipped_;
  std::vector<std::string> roots_;  // the folders named for -r, links followed
  FileIdentity backup_folder_{};    // --backup-dir's, where it is there
  std::vector<std::string> links_;
  std::vector<std::pair<std::string, FileIdentity>> leftovers_;
  std::string walk_root_;  // the folder named whose tree is being walked
};

}  // namespace

Targets FindTargets(const std::vector<std::string>& paths, FileSystem& file_system,
                    const WalkOptions& options,
                    const std::function<void(Skipped, const std::string&)>& skipped) {
  return TreeWalk(file_system, options, skipped).Find(paths);
}

}  // namespace skarvel
