// Skarvel as a library: HTML pages made smaller without changing what a
// reader sees. Link the CMake target skarvel::engine (find_package(skarvel)).
// The header needs C++17.
//
// Threads: every call may be made from any thread at the same time as any
// other, on different pages and files. Two runs on one file at once cannot
// both go ahead: the second fails with Failure::kBusy.
//
// Exceptions: none but std::bad_alloc, where memory for a page, or for a
// path, cannot be had. (The file calls report a page's buffer that cannot be
// had as Failure::kOutOfMemory.)
//
// A host killed in the middle of a file call leaves the file whole, either
// as it was or compacted, with its backup where one was asked for; at most a
// temporary file named "<name>.skarvel-XXXXXX" stays beside it, which may be
// deleted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "skarvel/level.h"
#include "skarvel/status.h"
#include "skarvel/version.h"

namespace skarvel {

// The library's own version, as SKARVEL_VERSION gives the header's: "1.1".
SKARVEL_API const char* Version();

// The page compacted. Compacting the result again changes nothing. The
// page's own STYLE elements and STYLE attributes decide where whitespace
// shows; stylesheets it links are not read (the file calls read them).
//
// Whatever bytes are given are compacted as a page, in any encoding that
// keeps ASCII as it is: nothing checks that they are HTML, so bytes that are
// not (an image, an archive, UTF-16 text) are damaged. A PNG's header loses
// its line breaks, for one. The file calls refuse such files unless asked.
//
// A page that begins with an XML declaration ("<?xml") is compacted in XML
// syntax, as XHTML served as XML must be: at Level::kBest, attribute values
// keep their quotes and elements all their tags. The file calls and the
// command line go by the file's name first: a ".html" file is compacted as
// HTML whatever its first line says, a ".xhtml" one as XML.
SKARVEL_API std::string CompactPage(std::string_view page);
SKARVEL_API std::string CompactPage(std::string_view page, Level level);

// Compacts `page` in its own buffer, which grows by a few bytes at most
// where it has no room for them: no copy of the page is made.
SKARVEL_API void CompactPageInPlace(std::string& page, Level level = Level::kDefault);

struct FileOptions {
  bool dry_run = false;  // only find out what compacting would save: nothing is written
  bool backup = true;    // keep the untouched file as "BackUp - <name>" beside it
  // Compact a file that neither its name (.htm, .html, .shtm, .shtml,
  // .xhtml) nor its start shows to be a page, or that holds binary data.
  // Pages in UTF-16 or UTF-32 are refused even so: compacting would damage them.
  bool force = false;
  Level level = Level::kDefault;
  // Where the backup goes: empty, beside the file as "BackUp - <name>"; else
  // the file's full path with its links followed, under this folder (made as
  // needed); a folder that would put the backup on the file itself is
  // refused (Failure::kBackupIsPage).
  std::string backup_folder{};
  // The page's CSS decides where whitespace shows: its STYLE elements and
  // STYLE attributes, and the local stylesheets it links (LINK, @import),
  // read from its folder. Addresses beginning with "/" lead under this
  // folder (empty: the page's own), and no stylesheet outside it is read.
  std::string site_root{};
  // A linked stylesheet that cannot be read (on another host, outside the
  // site root) is taken to leave blocks alone; without this, the whitespace
  // beside every block's tags is kept for it.
  bool assume_default_css = false;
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
SKARVEL_API Status CompactFileInPlace(const std::string& path, const FileOptions& options = {},
                                      FileReport* report = nullptr);

// Compacts the file at `path` into the file at `out_path`, which is written
// atomically (through a link, to the file it leads to); the input stays as
// it is and no backup is made. `out_path` may not be the input itself under
// any name, nor its backup (Failure::kOutputIsInput), nor a folder, device
// or pipe. `options.backup` does not apply.
SKARVEL_API Status CompactFileTo(const std::string& path, const std::string& out_path,
                                 const FileOptions& options = {}, FileReport* report = nullptr);

}  // namespace skarvel
