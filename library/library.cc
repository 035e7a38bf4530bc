/*
 * Implements the public calls by handing them to the engine. The page calls pass the text straight
 * through. Each file call builds its own temporary-file list, a native file system over it, a
 * style-sheet reader over that file system and a progress sink that reports nothing, then turns
 * FileOptions into the engine's options. CompactFileCopy compacts into memory, so CompactFileTo
 * writes the result itself.
 */
#include "skarvel/skarvel.h"

#include "engine/compact_file.h"
#include "engine/scanner.h"
#include "platform/native_file_system.h"

namespace skarvel {

const char* Version() {
  return SKARVEL_VERSION;
}

std::string CompactPage(std::string_view page) {
  return CompactText(page);
}

std::string CompactPage(std::string_view page, Level level) {
  return CompactText(page, level);
}

void CompactPageInPlace(std::string& page, Level level) {
  NoProgress none;
  Compact(page, none, Syntax::kByContent, level);
}

Status CompactFileInPlace(const std::string& path, const FileOptions& options, FileReport* report) {
  // Declared before the file system that is given it, so it is destroyed after that file system.
  TempFiles temp_files;
  const std::unique_ptr<FileSystem> file_system = MakeNativeFileSystem(temp_files);
  NoProgress none;
  CompactReport compacted;
  StyleSheets style_sheets(*file_system, options.assume_default_css);
  // A dry run becomes `write = false`, so the engine measures the savings but writes nothing.
  const Status status = CompactFile(path, *file_system, none, &compacted,
                                    {.write = !options.dry_run,
                                     .backup = options.backup,
                                     .force = options.force,
                                     .level = options.level,
                                     .backup_folder = options.backup_folder,
                                     .style_sheets = &style_sheets,
                                     .site_root = options.site_root});
  // On failure the caller's report is left as it was, not cleared.
  if (report && status.ok()) {
    *report = {compacted.size_before, compacted.size_after, compacted.already_compact,
               compacted.backup_path};
  }
  return status;
}

Status CompactFileTo(const std::string& path, const std::string& out_path,
                     const FileOptions& options, FileReport* report) {
  TempFiles temp_files;
  const std::unique_ptr<FileSystem> file_system = MakeNativeFileSystem(temp_files);
  StyleSheets style_sheets(*file_system, options.assume_default_css);
  const CompactOptions compact_options{.force = options.force,
                                       .level = options.level,
                                       .backup_folder = options.backup_folder,
                                       .style_sheets = &style_sheets,
                                       .site_root = options.site_root};
  // The output is checked before the input is read, so an output that is the input or its backup
  // is refused before any compacting is done.
  if (Status writable = CheckOutput(path, out_path, *file_system, compact_options);
      !writable.ok()) {
    return writable;
  }
  NoProgress none;
  std::string compacted;
  CompactReport copied;
  const Status status =
      CompactFileCopy(path, *file_system, none, &compacted, &copied, compact_options);
  if (!status.ok()) return status;
  // A dry run still fills the report below, with the sizes the output would have had.
  if (!options.dry_run) {
    if (Status written = file_system->WriteFile(out_path, compacted); !written.ok()) {
      return written;
    }
  }
  // The backup path stays empty because this call never makes a backup.
  if (report) *report = {copied.size_before, copied.size_after, copied.already_compact, {}};
  return {};
}

}  // namespace skarvel
