// Skarvel as a library: HTML pages made smaller without changing what a
// reader sees. Link the CMake target skarvel::engine (find_package(skarvel)).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "skarvel/level.h"
#include "skarvel/status.h"

namespace skarvel {

// The page compacted. Any bytes may be given; the encoding does not matter.
// Compacting the result again changes nothing.
std::string CompactPage(std::string_view page);
std::string CompactPage(std::string_view page, Level level);

// Compacts `page` in its own buffer, which grows by a few bytes at most
// where it has no room for them: no copy of the page is made.
void CompactPageInPlace(std::string& page, Level level = Level::kDefault);

struct FileOptions {
  bool write = true;   // false: only find out what compacting would save
  bool backup = true;  // keep the untouched file as "BackUp - <name>" beside it
  // Compact a file that neither its name (.htm, .html, .shtm, .shtml,
  // .xhtml) nor its start shows to be a page, or that holds binary data.
  // Pages in UTF-16 or UTF-32 are refused even so: compacting would damage them.
  bool force = false;
  Level level = Level::kDefault;
};

struct FileReport {
  std::uint64_t size_before = 0;
  std::uint64_t size_after = 0;
  bool already_compact = false;  // so the file was left as it was
  std::string backup_path;       // empty when no backup was made
};

// Compacts the file at `path` in place: atomically, keeping its metadata,
// following symbolic links, one run per file at a time. On failure the file
// is as it was and nothing new is left beside it.
Status CompactFileInPlace(const std::string& path, const FileOptions& options = {},
                          FileReport* report = nullptr);

}  // namespace skarvel
