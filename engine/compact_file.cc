/*
 * Reads a file, checks that it is a page, compacts it in memory, and has the file system's
 * OpenedFile write the result beside the original and then put it in place, keeping the untouched
 * text as a backup. PrepareFile does the reading, checking, compacting and writing of the
 * replacement. CommitFile then checks that the file is unchanged, makes the backup and replaces
 * the file. CompactFile runs the two halves while a progress display is shown. BackupPathOf
 * decides where every backup lives, and RestoreFile and DeleteBackup look for the backup in that
 * same place, or at the path as typed.
 */
#include "engine/compact_file.h"

#include <new>
#include <string>
#include <vector>

#include "engine/page_check.h"
#include "engine/scanner.h"

namespace skarvel {
namespace {

// Hides the progress display when a run ends, however it ends.
class ShownProgress {
 public:
  // The destructor's Hide runs on every return path of CompactFile and CompactFileCopy, including
  // the early failure returns, so Show and Hide always come in pairs.
  explicit ShownProgress(ProgressDisplay& display) : display_(display) { display_.Show(); }
  ~ShownProgress() { display_.Hide(); }
  // Copying is deleted so that no second destructor can call Hide again for a single Show.
  ShownProgress(const ShownProgress&) = delete;
  ShownProgress& operator=(const ShownProgress&) = delete;

 private:
  ProgressDisplay& display_;
};

// As a server serves the file: XML for an XHTML page's name, HTML for an
// HTML page's (whatever its first line says); by its content otherwise.
Syntax SyntaxOfName(const std::string& path, const FileSystem& file_system) {
  const std::string_view name = NamePart(path, file_system.PathSeparators());
  // The XML list is tested first, so a name that matches both lists counts as XML.
  if (HasExtension(name, kXmlPageExtensions)) return Syntax::kXml;
  if (HasExtension(name, kHtmlPageExtensions)) return Syntax::kHtml;
  return Syntax::kByContent;
}

// Wide encodings fail even with force and carry the encoding's name. Binary content and content
// that is not a page fail only without force.
Status PageStatus(const std::string& path, const PageCheck& check, bool force) {
  switch (check.kind) {
    case PageKind::kPage:
      return {};
    case PageKind::kWideEncoding:
      return {Failure::kWideEncoding, path, std::string(check.encoding)};
    case PageKind::kBinary:
      return force ? Status() : Status(Failure::kBinaryContent, path);
    case PageKind::kNotAPage:
      return force ? Status() : Status(Failure::kNotAPage, path);
  }
  // This is reached only for a kind outside the four cases, and such a value passes.
  return {};
}

// Compacts the page read from `path` in place, once it is known to be a page.
Status CompactRead(const std::string& path, const FileSystem& file_system, ProgressDisplay& display,
                   const CompactOptions& options, PaddedPage& page, CompactReport& report) {
  // The check runs again on the whole content here. PrepareFile may have checked only the first
  // kSniffed bytes, and CompactFileCopy comes here with no check at all.
  if (Status is_page = CheckIsPage(path, file_system.PathSeparators(), page.Page(), options);
      !is_page.ok()) {
    return is_page;
  }
  // This is recorded before Compact rewrites the page in place.
  report.size_before = page.Size();
  // One pass finds the page's stylesheets, for the scan after it.
  const html::PageIndex index = html::IndexPage(page.Page());
  std::shared_ptr<const PageStyle> style;
  if (options.style_sheets != nullptr) {
    // Stylesheets that could not be read go into the report, because the whitespace that depended
    // on them was kept.
    style = options.style_sheets->StyleOf(path, index.sources, options.site_root);
    report.unread_stylesheets = style->unread;
  }
  const ScanResult scan = Compact(page, display, SyntaxOfName(path, file_system), options.level,
                                  style != nullptr ? &style->style : nullptr, &index);
  report.size_after = page.Size();
  // A page that Compact did not change is not written by PrepareFile, and CommitFile only gives it
  // a backup.
  report.already_compact = !scan.changed;
  return {};
}

// The folders a backup under the backup folder goes into.
Status MakeBackupFolders(const std::string& backup_path, FileSystem& file_system,
                         const CompactOptions& options) {
  // A backup beside the file goes into a folder that already exists, and an empty backup_path
  // means no backup was asked for.
  if (options.backup_folder.empty() || backup_path.empty()) return {};
  const std::string_view name = NamePart(backup_path, file_system.PathSeparators());
  // The folder part is the path minus its name part. For example, "/bk/web/a.htm" gives
  // "/bk/web/".
  return file_system.MakeFolders(backup_path.substr(0, backup_path.size() - name.size()));
}

}  // namespace

// A path with no separator is all name, and a path that ends in a separator has an empty name. For
// example, "/web/a.htm" with "/" gives "a.htm".
std::string_view NamePart(std::string_view path, std::string_view separators) {
  const std::size_t last = path.find_last_of(separators);
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

// The folder part keeps its trailing separator, so "/web/index.htm" becomes "/web/BackUp -
// index.htm".
std::string MakeBackupPath(std::string_view path, std::string_view separators) {
  const std::string_view name = NamePart(path, separators);
  std::string backup(path.substr(0, path.size() - name.size()));
  backup += kBackupPrefix;
  backup += name;
  return backup;
}

// Worked example: folder "/bk" and path "/web/a.htm" give "/bk/", then "web", then "/a.htm", which
// makes "/bk/web/a.htm".
bool BackupPathFor(std::string_view path, std::string_view separators,
                   std::string_view backup_folder, std::string* backup_path) {
  if (backup_folder.empty()) {
    *backup_path = MakeBackupPath(path, separators);
    return true;
  }
  std::string backup(backup_folder);
  // backup_folder is not empty here, so back() is defined. A separator is added only where the
  // folder does not already end in one.
  if (separators.find(backup.back()) == std::string_view::npos) backup += separators.front();
  bool first = true;
  while (!path.empty()) {
    // Where no separator is left, find_first_of returns npos, and min makes the rest of the path
    // the last part.
    const std::size_t end = std::min(path.find_first_of(separators), path.size());
    std::string_view part = path.substr(0, end);
    // This drops the part and the separator after it. At the last part, min stops the removal from
    // going past the end.
    path.remove_prefix(std::min(end + 1, path.size()));
    if (part == "..") return false;
    // Empty parts, from a leading or doubled separator, and "." are skipped, so "/web//./a.htm"
    // maps to the same place as "web/a.htm".
    if (part.empty() || part == ".") continue;
    if (part.back() == ':') part.remove_suffix(1);  // a Windows drive, "C:"
    if (!first) backup += separators.front();
    backup += part;
    first = false;
  }
  // A path of nothing but separators and dots names no file under the folder.
  if (first) return false;
  *backup_path = std::move(backup);
  return true;
}

Status CheckOutput(const std::string& path, const std::string& output, FileSystem& file_system,
                   const CompactOptions& options) {
  FileIdentity out;
  // An output that cannot be identified, such as one not there yet, is allowed.
  if (!file_system.Identify(output, &out).ok()) return {};
  if (!out.regular) return {Failure::kNotRegularFile, output};
  std::string backup;
  // Where no backup path can be found, the loop checks `path` twice instead.
  const bool has_backup = BackupPathOf(path, file_system, options, &backup).ok();
  for (const std::string* taken : {&path, has_backup ? &backup : &path}) {
    FileIdentity identity;
    // The comparison is by identity rather than by spelling, so another name that Identify reports
    // as the same file is still refused.
    if (file_system.Identify(*taken, &identity).ok() && identity == out) {
      return {Failure::kOutputIsInput, output};
    }
  }
  return {};
}

Status CheckIsPage(const std::string& path, std::string_view separators, std::string_view content,
                   const CompactOptions& options) {
  const std::string_view name = NamePart(path, separators);
  // A given extension list replaces kPageExtensions rather than adding to it.
  const bool named_as_page = options.page_extensions ? HasExtension(name, *options.page_extensions)
                                                     : HasExtension(name, kPageExtensions);
  return PageStatus(path, CheckPage(named_as_page, content), options.force);
}

// The content is always treated as named as a page, so CheckPage judges it by its content alone.
Status CheckPageContent(const std::string& name, std::string_view content, bool force) {
  return PageStatus(name, CheckPage(true, content), force);
}

namespace {

// Files larger than this have their start checked before the rest is read:
// a large image or a sparse file is refused without reading it all.
constexpr std::uint64_t kReadWholeUpTo = 1 << 20;
// Files up to kReadWholeUpTo (1 << 20, which is 1048576 bytes) are read whole at once.
constexpr std::size_t kSniffed = 4096;  // more than the checks look at

// Whether `a` and `b` are one file, both there.
bool SameFile(FileSystem& file_system, const std::string& a, const std::string& b) {
  // A file that cannot be identified is never the same as another file.
  FileIdentity first, second;
  return file_system.Identify(a, &first).ok() && file_system.Identify(b, &second).ok() &&
         first == second;
}

}  // namespace

Status BackupPathOf(const std::string& path, FileSystem& file_system, const CompactOptions& options,
                    std::string* backup_path) {
  const std::string_view separators = file_system.PathSeparators();
  if (options.backup_folder.empty()) {
    *backup_path = MakeBackupPath(path, separators);
    return {};
  }
  std::string resolved;
  // A path that cannot be resolved is keyed as typed.
  if (!file_system.ResolvePath(path, &resolved).ok()) resolved = path;
  if (!BackupPathFor(resolved, separators, options.backup_folder, backup_path)) {
    return {Failure::kCannotBackUp, path, "no place under " + options.backup_folder};
  }
  // A backup folder that is the root, or that leads to it, keeps nothing.
  std::string resolved_folder, resolved_backup;
  // A folder of "/" with the path "/web/a.htm" maps to "/" + "web" + "/a.htm", which is the page
  // itself, so it fails.
  if (SameFile(file_system, *backup_path, path) ||
      (file_system.ResolvePath(options.backup_folder, &resolved_folder).ok() &&
       BackupPathFor(resolved, separators, resolved_folder, &resolved_backup) &&
       resolved_backup == resolved)) {
    return {Failure::kBackupIsPage, path, options.backup_folder};
  }
  return {};
}

namespace {

// Where a backup folder held the backup of the file at `path` before
// backups there were keyed by resolved paths: at the path as typed. Where
// that is another place than `backup_path`, where they go now, a restore or
// delete still finds such a backup.
bool TypedBackupPath(const std::string& path, FileSystem& file_system,
                     const CompactOptions& options, const std::string& backup_path,
                     std::string* typed) {
  // All four conditions must hold. An empty backup folder means backups live beside the file, and
  // then the typed path and the resolved path lead to the same place.
  return !options.backup_folder.empty() &&
         BackupPathFor(path, file_system.PathSeparators(), options.backup_folder, typed) &&
         *typed != backup_path && !SameFile(file_system, *typed, path);
}

}  // namespace

Status PrepareFile(const std::string& path, const FoundFile* found, FileSystem& file_system,
                   ProgressDisplay& display, const CompactOptions& options, PreparedFile* prepared,
                   PaddedPage* compacted) {
  try {
    std::unique_ptr<OpenedFile> file;
    if (Status opened = file_system.Open(path, found, &file); !opened.ok()) return opened;
    PaddedPage page;
    // A large file has only its first kSniffed bytes read and checked, so a refused file is never
    // read in full.
    if (file->Size() > kReadWholeUpTo) {
      if (Status read = file->Read(page, kSniffed); !read.ok()) return read;
      if (Status is_page = CheckIsPage(path, file_system.PathSeparators(), page.Page(), options);
          !is_page.ok()) {
        return is_page;
      }
    }
    if (Status read = file->Read(page); !read.ok()) return read;
    CompactReport& report = prepared->report;
    if (Status compacted_now = CompactRead(path, file_system, display, options, page, report);
        !compacted_now.ok()) {
      return compacted_now;
    }
    // This is cleared so that a run without a backup reports "" and a reused PreparedFile keeps no
    // old path.
    report.backup_path.clear();
    if (options.write && options.backup) {
      if (Status placed = BackupPathOf(path, file_system, options, &report.backup_path);
          !placed.ok()) {
        return placed;
      }
    }
    // An unchanged page leaves no replacement beside the file.
    if (options.write && !report.already_compact) {
      if (Status written = file->WriteReplacement(page.Page()); !written.ok()) return written;
    }
    prepared->path = path;
    // The open file moves into `prepared`, so CommitFile can check that it is unchanged and then
    // replace it.
    prepared->file = std::move(file);
    if (compacted) *compacted = std::move(page);
    return {};
  } catch (const std::bad_alloc&) {
    return {Failure::kOutOfMemory, path};
  }
}

Status CommitFile(PreparedFile& prepared, FileSystem& file_system, const CompactOptions& options) {
  OpenedFile& file = *prepared.file;
  const std::string& backup_path = prepared.report.backup_path;
  if (!options.write) {
    // A dry run: nothing is written.
  } else if (Status folders = MakeBackupFolders(backup_path, file_system, options); !folders.ok()) {
    return folders;
  } else if (prepared.report.already_compact) {
    // An earlier backup holds the original: keep it.
    if (options.backup && !file_system.Exists(backup_path)) {
      if (Status checked = file.CheckUnchanged(); !checked.ok()) return checked;
      if (Status backed_up = file.MakeBackup(backup_path); !backed_up.ok()) return backed_up;
    }
  } else {
    // Where another program changed the file after it was read, nothing is replaced or backed up.
    if (Status checked = file.CheckUnchanged(); !checked.ok()) return checked;
    if (Status replaced = file.Replace(options.backup ? backup_path : std::string());
        !replaced.ok()) {
      return replaced;
    }
  }
  // The copies, from the text now under the file's name, while the file is
  // still the run's own.
  for (FileCopy& copy : prepared.copies) {
    // A dry run writes no copies. Copies that are already there, or that failed earlier, are
    // skipped.
    if (!options.write || copy.up_to_date || !copy.status.ok()) continue;
    copy.status = file.WriteCopy(copy.suffix, copy.data);
    // Swapping with an empty string gives up the data's memory now, which clear() need not do.
    std::string().swap(copy.data);
  }
  prepared.file.reset();  // the run's hold on the file ends
  return {};
}

Status RestoreFile(const std::string& path, const FoundFile* found, FileSystem& file_system,
                   const CompactOptions& options, const std::vector<std::string>& copy_suffixes,
                   std::string* backup_path) {
  try {
    if (Status placed = BackupPathOf(path, file_system, options, backup_path); !placed.ok()) {
      return placed;
    }
    std::unique_ptr<OpenedFile> file;
    if (Status opened = file_system.Open(path, found, &file); !opened.ok()) return opened;
    PaddedPage original;
    Status read = file->ReadBackup(*backup_path, original);
    std::string typed;
    // A backup missing from where backups go now may still sit at the place keyed by the path as
    // typed.
    if (read.failure() == Failure::kNotFound &&
        TypedBackupPath(path, file_system, options, *backup_path, &typed)) {
      if (Status older = file->ReadBackup(typed, original); older.ok()) {
        *backup_path = typed;
        read = older;
      }
    }
    if (read.failure() == Failure::kNotFound) return {Failure::kNoBackup, path, *backup_path};
    if (!read.ok()) return read;
    if (!options.force) {
      PaddedPage page;
      if (Status read = file->Read(page); !read.ok()) return read;
      // A file still equal to its backup counts as compacted, for a page that compacting left
      // unchanged.
      bool compacted_form = page.Page() == original.Page();
      // The page may have been compacted with its linked stylesheets read
      // from any site root, or by a version that read no CSS at all.
      std::vector<css::WhitespaceStyle> styles(1);
      if (options.style_sheets != nullptr) {
        const html::StyleSources sources = html::FindStyleSources(original.Page());
        styles.push_back(options.style_sheets->StyleOf(path, sources, options.site_root)->style);
        for (const auto& style : options.style_sheets->StylesFromEveryRoot(path, sources)) {
          styles.push_back(style->style);
        }
      }
      // Each level is tried with every style plus nullptr, stopping at the first match. With four
      // styles, that is up to 2 × 5 = 10 compactions.
      for (const Level level : {Level::kDefault, Level::kBest}) {
        for (std::size_t i = 0; i <= styles.size() && !compacted_form; ++i) {
          PaddedPage text(original.Page());
          NoProgress none;
          // One more than there are styles: the page's own STYLE elements alone.
          Compact(text, none, SyntaxOfName(path, file_system), level,
                  i < styles.size() ? &styles[i] : nullptr);
          compacted_form = text.Page() == page.Page();
        }
      }
      if (!compacted_form) return {Failure::kEditedSinceCompacted, path, *backup_path};
    }
    if (!options.write) return {};
    // The restoration is written first, the file is checked, and then it is replaced with no
    // backup of the compacted text.
    if (Status written = file->WriteRestoration(original.Page()); !written.ok()) return written;
    if (Status checked = file->CheckUnchanged(); !checked.ok()) return checked;
    if (Status replaced = file->Replace(std::string()); !replaced.ok()) return replaced;
    // Removing the copies stops at the first one that fails.
    for (const std::string& suffix : copy_suffixes) {
      if (Status removed = file->RemoveCopy(suffix); !removed.ok()) return removed;
    }
    return {};
  } catch (const std::bad_alloc&) {
    return {Failure::kOutOfMemory, path};
  }
}

Status DeleteBackup(const std::string& path, const FoundFile* found, FileSystem& file_system,
                    const CompactOptions& options, std::string* backup_path, bool* deleted) {
  *deleted = false;
  if (Status placed = BackupPathOf(path, file_system, options, backup_path); !placed.ok()) {
    return placed;
  }
  // A backup whose file is gone is not deleted.
  if (!file_system.Exists(path)) return {Failure::kNotFound, path};
  if (std::string typed; !file_system.Exists(*backup_path) &&
                         TypedBackupPath(path, file_system, options, *backup_path, &typed) &&
                         file_system.Exists(typed)) {
    *backup_path = typed;
  }
  // Having no backup is not a failure, and `deleted` stays false.
  if (!file_system.Exists(*backup_path)) return {};
  // Beside a file a walk found, only in the folder it was found in.
  const bool beside = options.backup_folder.empty();
  // Under a backup folder, no folder restricts the removal.
  const FileIdentity* folder = beside && found ? &found->folder : nullptr;
  *deleted = true;
  if (!options.write) return {};
  Status removed = file_system.RemoveRegularFile(*backup_path, folder);
  // A backup that is gone by the time of removal counts as not deleted and is not a failure.
  if (removed.failure() == Failure::kNotFound) {
    *deleted = false;
    return {};
  }
  return removed;
}

Status CompactFile(const std::string& path, FileSystem& file_system, ProgressDisplay& display,
                   CompactReport* report, const CompactOptions& options, const FoundFile* found) {
  // The progress display stays shown across both halves.
  ShownProgress shown(display);
  PreparedFile prepared;
  if (Status ready = PrepareFile(path, found, file_system, display, options, &prepared);
      !ready.ok()) {
    return ready;
  }
  if (Status committed = CommitFile(prepared, file_system, options); !committed.ok()) {
    return committed;
  }
  // The report is handed over only after a successful commit.
  if (report) *report = std::move(prepared.report);
  return {};
}

Status CompactFileCopy(const std::string& path, FileSystem& file_system, ProgressDisplay& display,
                       std::string* result, CompactReport* report, const CompactOptions& options) {
  ShownProgress shown(display);
  try {
    PaddedPage page;
    // The file is read through ReadFile with no OpenedFile, so nothing is written and no backup is
    // made.
    if (Status read = file_system.ReadFile(path, page); !read.ok()) return read;
    CompactReport compacted;
    if (Status status = CompactRead(path, file_system, display, options, page, compacted);
        !status.ok()) {
      return status;
    }
    result->assign(page.Page());
    if (report) *report = std::move(compacted);
    return {};
  } catch (const std::bad_alloc&) {
    return {Failure::kOutOfMemory, path};
  }
}

}  // namespace skarvel
