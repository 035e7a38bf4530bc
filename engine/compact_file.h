// One run over one file: read it, compact it, write the result beside it,
// keep the untouched file as its backup, and put the result in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_system.h"
#include "engine/progress.h"
#include "engine/scanner.h"
#include "skarvel/status.h"

namespace skarvel {

inline constexpr std::string_view kBackupPrefix = "BackUp - ";

// The name part of `path`: what follows the last of `separators`.
std::string_view NamePart(std::string_view path, std::string_view separators);

// The folder part of `path`, then kBackupPrefix, then the name part.
std::string MakeBackupPath(std::string_view path, std::string_view separators);

// Where the backup of the file at `path` goes: beside it as MakeBackupPath
// names it, or, where `backup_folder` is given, at the same relative path
// under that folder (an absolute path with its root and drive taken as
// folders). A path that climbs out of where it starts ("..") has no place
// there: false.
bool BackupPathFor(std::string_view path, std::string_view separators,
                   std::string_view backup_folder, std::string* backup_path);

// What a good run did.
struct CompactReport {
  std::string backup_path;
  std::uint64_t size_before = 0;
  std::uint64_t size_after = 0;
  bool already_compact = false;  // so the file was left as it was
};

struct CompactOptions {
  bool write = true;   // false: only find out what the run would save
  bool backup = true;  // false: the original is not kept
  // Compacts a file that is not named as a page and does not sniff as one,
  // or that holds binary data; never one in UTF-16 or UTF-32.
  bool force = false;
  // The extensions that name a page; null: kPageExtensions.
  const std::vector<std::string>* page_extensions = nullptr;
  Level level = Level::kDefault;
  // Where backups go: empty, beside each file; else under this folder, as
  // BackupPathFor says, its folders made as needed.
  std::string backup_folder{};
};

// Whether the file at `output` may take the page compacted from the file at
// `path`: not that file under any name (kOutputIsInput), nor its backup
// where `options` put it (kOutputIsInput), nor a folder, device or pipe
// (kNotRegularFile). An output not there yet may.
Status CheckOutput(const std::string& path, const std::string& output, FileSystem& file_system,
                   const CompactOptions& options);

// Whether the file at `path` with `content` may be compacted: a failure
// names what it is instead.
Status CheckIsPage(const std::string& path, std::string_view separators, std::string_view content,
                   const CompactOptions& options);
// The same for `content` known to be meant as a page, as a filter's input:
// refused only where compacting would damage it.
Status CheckPageContent(const std::string& name, std::string_view content, bool force);

// A file compacted and its replacement written beside it, not yet put in
// place; the file stays the run's own until it is.
struct PreparedFile {
  std::string path;
  std::unique_ptr<OpenedFile> file;
  CompactReport report;  // what committing it will have done
};

// The two halves of CompactFile, for runs over many files that make the
// replacements of several durable at once (FileSystem::SyncWrites) before
// they put them in place. PrepareFile draws progress on `display`; showing
// and hiding it is the caller's.
Status PrepareFile(const std::string& path, FileSystem& file_system, ProgressDisplay& display,
                   const CompactOptions& options, PreparedFile* prepared);
Status CommitFile(PreparedFile& prepared, FileSystem& file_system, const CompactOptions& options);

// Compacts the file at `path` in place and keeps the untouched file as its
// backup. A file that compacting would not change is not written, and a
// backup it has already is kept: so a second run keeps the original there.
// On failure the file is left as it was and nothing new stays behind.
Status CompactFile(const std::string& path, FileSystem& file_system, ProgressDisplay& display,
                   CompactReport* report = nullptr, const CompactOptions& options = {});

// Compacts the file at `path` into `result`, leaving the file untouched: for
// output elsewhere.
Status CompactFileCopy(const std::string& path, FileSystem& file_system, ProgressDisplay& display,
                       std::string* result, CompactReport* report = nullptr,
                       const CompactOptions& options = {});

}  // namespace skarvel
