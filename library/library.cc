#include "skarvel/skarvel.h"

#include "engine/compact_file.h"
#include "engine/scanner.h"
#include "platform/native_file_system.h"

namespace skarvel {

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
  TempFiles temp_files;
  const std::unique_ptr<FileSystem> file_system = MakeNativeFileSystem(temp_files);
  NoProgress none;
  CompactReport compacted;
  const Status status = CompactFile(path, *file_system, none, &compacted,
                                    {.write = options.write,
                                     .backup = options.backup,
                                     .force = options.force,
                                     .level = options.level});
  if (report && status.ok()) {
    *report = {compacted.size_before, compacted.size_after, compacted.already_compact,
               compacted.backup_path};
  }
  return status;
}

}  // namespace skarvel
