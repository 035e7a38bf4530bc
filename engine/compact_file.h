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
#include "engine/style_sheets.h"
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
  // Stylesheets the page links that could not be read, as addresses: the
  // whitespace beside its blocks was kept for them.
  std::vector<std::string> unread_stylesheets;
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
  // The stylesheets pages link, read once for the run; null: only a page's
  // own STYLE elements and STYLE attributes are read.
  StyleSheets* style_sheets = nullptr;
  // Where addresses beginning with "/" lead; empty: the page's folder.
  std::string site_root{};
};

// Where the backup of the file at `path` goes, as BackupPathFor says, with
// `options.backup_folder` keyed by the file's resolved path, so that any
// spelling of it finds the same backup. Fails with kCannotBackUp where it
// has no place, and with kBackupIsPage where that place is the file itself.
Status BackupPathOf(const std::string& path, FileSystem& file_system, const CompactOptions& options,
                    std::string* backup_path);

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

// A copy that stands in for a file (a compressed one that a web server
// sends in its place), named by the file's name and `suffix`.
struct FileCopy {
  std::string suffix;  // ".gz"
  std::string data;    // what it is to hold; let go once written
  std::uint64_t size = 0;
  bool up_to_date = false;  // it was there already, and is left as it is
  Status status;            // what writing it did
};

// A file compacted and its replacement written beside it, not yet put in
// place; the file stays the run's own until it is.
struct PreparedFile {
  std::string path;
  std::unique_ptr<OpenedFile> file;
  CompactReport report;          // what committing it will have done
  std::vector<FileCopy> copies;  // written beside it once it is in place
};

// The two halves of CompactFile, for runs over many files that make the
// replacements of several durable at once (FileSystem::SyncWrites) before
// they put them in place. PrepareFile draws progress on `display`; showing
// and hiding it is the caller's. `found`, where given, is where a walk found
// the file (FileSystem::Open). The compacted text goes to `compacted` where
// given, for copies the caller adds to `prepared`; CommitFile writes them
// once the file is in place, and says how each went in its status.
Status PrepareFile(const std::string& path, const FoundFile* found, FileSystem& file_system,
                   ProgressDisplay& display, const CompactOptions& options, PreparedFile* prepared,
                   PaddedPage* compacted = nullptr);
Status CommitFile(PreparedFile& prepared, FileSystem& file_system, const CompactOptions& options);

// Puts back the backup of the file at `path` (found where `found` says),
// atomically, with the file's owner and permissions and the backup's times,
// and removes the copies named by `copy_suffixes`, which would stand in for
// the compacted text. The backup must be a regular file, and, unless
// `options.force`, the file must still be its compacted form at either
// level (else kEditedSinceCompacted). With `options.write` false, only checks.
// Fails with kNoBackup where there is none.
Status RestoreFile(const std::string& path, const FoundFile* found, FileSystem& file_system,
                   const CompactOptions& options, const std::vector<std::string>& copy_suffixes,
                   std::string* backup_path);

// Deletes the backup of the file at `path` (found where `found` says): a
// regular file only. None there is no failure. With `options.write` false,
// only checks. `deleted` says whether there was one.
Status DeleteBackup(const std::string& path, const FoundFile* found, FileSystem& file_system,
                    const CompactOptions& options, std::string* backup_path, bool* deleted);

// Compacts the file at `path` in place and keeps the untouched file as its
// backup. A file that compacting would not change is not written, and a
// backup it has already is kept: so a second run keeps the original there.
// On failure the file is left as it was and nothing new stays behind.
Status CompactFile(const std::string& path, FileSystem& file_system, ProgressDisplay& display,
                   CompactReport* report = nullptr, const CompactOptions& options = {},
                   const FoundFile* found = nullptr);

// Compacts the file at `path` into `result`, leaving the file untouched: for
// output elsewhere.
Status CompactFileCopy(const std::string& path, FileSystem& file_system, ProgressDisplay& display,
                       std::string* result, CompactReport* report = nullptr,
                       const CompactOptions& options = {});

}  // namespace skarvel
