// Runs compactions whose replace fails as Windows' ReplaceFileW can fail,
// under Wine, and checks what is left on disk and what the run says.
//
//   replace_failures DIR     works in DIR, which it empties first
//
// Each check prints "ok: ..." or "FAIL: ..."; the exit status is 0 when all
// passed.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "engine/compact_file.h"
#include "platform/stop_gate.h"
#include "platform/wide.h"
#include "platform/windows_file_system.h"

namespace {

namespace fs = std::filesystem;

int failures = 0;

// Prints one line per check and flushes at once, so each result is already out if a later case
// brings the process down; a failed check is counted in `failures`, which sets the exit status.
void Check(bool passed, const std::string& what) {
  std::printf("%s: %s\n", passed ? "ok" : "FAIL", what.c_str());
  std::fflush(stdout);
  if (!passed) ++failures;
}

// The page as written before every run; `kCompacted` is what the cases expect at the page's name
// after a compaction that went through, with the spaces and the CRLF gone.
const std::string kPage = "<p>  the original  </p>\r\n";
const std::string kCompacted = "<p>the original</p>";

// Reads in binary so the CRLF in `kPage` compares as written; a file that cannot be opened reads
// as "(none)", which is what `none` in the cases stands for.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(none)";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Names are turned to UTF-8 with the project's helper and kept sorted, for the file count and for
// the failure message.
std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(skarvel::Utf8FromWide(entry.path().filename().wstring()));
  }
  return names;
}

// ReplaceFileW and MoveFileExW that fail as a test asks, before or after
// doing part of their work as Windows does.
class FaultyCalls final : public skarvel::ReplaceCalls {
 public:
  // Called instead of ReplaceFileW; the real one is `real`.
  std::function<BOOL(const wchar_t*, const wchar_t*, const wchar_t*, DWORD)> replace;
  // Moves to this name fail, this many times.
  std::wstring failing_target;
  // Counted down on each refused move; once it reaches 0, moves to `failing_target` go through
  // again.
  int failing_moves = 0;
  int replace_calls = 0;

  BOOL ReplaceFile(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup,
                   DWORD flags) override {
    ++replace_calls;
    if (replace) return replace(replaced, replacement, backup, flags);
    return ReplaceCalls::ReplaceFile(replaced, replacement, backup, flags);
  }
  BOOL MoveFile(const wchar_t* from, const wchar_t* to, DWORD flags) override {
    // Only the file name is compared, so a move given a full path or a bare name to the same name
    // is refused alike.
    if (failing_moves > 0 && fs::path(to).filename() == fs::path(failing_target).filename()) {
      --failing_moves;
      ::SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    return ReplaceCalls::MoveFile(from, to, flags);
  }
  BOOL Real(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup,
            DWORD flags) {
    return ReplaceCalls::ReplaceFile(replaced, replacement, backup, flags);
  }
};

// Sets the last error and returns FALSE, as a failing Win32 call leaves them for the caller's
// GetLastError.
BOOL Fail(DWORD error) {
  ::SetLastError(error);
  return FALSE;
}

// ReplaceFileW's error 1177: the original moved to the backup's name, the
// replacement still under its own, the page's name empty.
BOOL FailWithTheOriginalMoved(const wchar_t* replaced, const wchar_t*, const wchar_t* backup,
                              DWORD) {
  ::MoveFileExW(replaced, backup, 0);
  return Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
}

struct Case {
  std::string what;
  bool backup;  // a backup is asked for
  bool older;   // an older backup is there
  // May be null, and then every call reaches the real one.
  std::function<void(FaultyCalls&, const fs::path& page)> arrange;
  skarvel::Failure failure;
  std::string page;   // what the page's name holds afterwards
  std::string kept;   // what the backup's name holds afterwards
  std::size_t files;  // how many files the folder holds afterwards
};

// Empties DIR first so no case sees another's leftovers, writes the page and, when asked, an older
// backup, compacts, and checks the failure, both names and the file count in one check whose
// message shows what was found.
void RunCase(const fs::path& dir, const Case& c) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path page = dir / "page.htm";
  // The cases expect the backup at this name next to the page.
  const fs::path backup = dir / "BackUp - page.htm";
  Write(page, kPage);
  if (c.older) Write(backup, "older backup");
  FaultyCalls calls;
  if (c.arrange) c.arrange(calls, page);
  skarvel::StopGate gate;
  skarvel::WindowsFileSystem file_system(gate, calls);
  skarvel::NoProgress none;
  const skarvel::Status status = skarvel::CompactFile(
      skarvel::Utf8FromWide(page.wstring()), file_system, none, nullptr, {.backup = c.backup});
  const std::string page_now = Read(page), backup_now = Read(backup);
  std::string listing;
  for (const std::string& name : Listing(dir)) listing += " [" + name + "]";
  Check(status.failure() == c.failure && page_now == c.page && backup_now == c.kept &&
            Listing(dir).size() == c.files,
        c.what + ": failure " + std::to_string(static_cast<int>(status.failure())) + " (" +
            status.reason() + "), the page holds \"" + page_now + "\", the backup \"" + backup_now +
            "\", the folder:" + listing);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // A wrong call exits with 2, apart from the 1 that failed checks give.
  if (argc != 2) {
    std::printf("usage: replace_failures DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  using skarvel::Failure;
  const std::string none = "(none)";
  // In the first case the backup's name ends up holding the original, in place of the older
  // backup, and the folder holds two files.
  const Case cases[] = {
      {"no fault", true, true, nullptr, Failure::kNone, kCompacted, kPage, 2},
      {"1176 with no backup: the original gone, the compacted copy put in place", false, false,
       [](FaultyCalls& calls, const fs::path&) {
         // The original is deleted before 1176 is reported, so the page's name is empty and the
         // compacted copy is still under its own name; with no backup asked for, the case expects
         // one file, the compacted page.
         calls.replace = [](const wchar_t* replaced, const wchar_t*, const wchar_t*, DWORD) {
           ::DeleteFileW(replaced);
           return Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
         };
       },
       Failure::kNone, kCompacted, none, 1},
      {"1176 with a backup: the names as they were, the older backup back", true, true,
       [](FaultyCalls& calls, const fs::path&) {
         // Here nothing was moved before 1176 is reported.
         calls.replace = [](const wchar_t*, const wchar_t*, const wchar_t*, DWORD) {
           return Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
         };
       },
       Failure::kCannotReplace, kPage, "older backup", 2},
      {"1177: the original at the backup's name, the compacted copy put in place", true, true,
       [](FaultyCalls& calls, const fs::path&) { calls.replace = FailWithTheOriginalMoved; },
       Failure::kNone, kCompacted, kPage, 2},
      {"1177 and the compacted copy will not move: the original back", true, true,
       [](FaultyCalls& calls, const fs::path& page) {
         calls.replace = FailWithTheOriginalMoved;
         calls.failing_target = page.wstring();
         // Only the first move to the page's name is refused.
         calls.failing_moves = 1;
       },
       Failure::kCannotReplace, kPage, "older backup", 2},
      {"1177 and nothing will move to the page's name: both copies kept", true, true,
       [](FaultyCalls& calls, const fs::path& page) {
         calls.replace = FailWithTheOriginalMoved;
         calls.failing_target = page.wstring();
         // 99 refusals are meant to outlast every retry, so the page's name stays empty, the
         // backup's name holds the original, and the compacted copy is a third file.
         calls.failing_moves = 99;
       },
       Failure::kLeftAside, none, kPage, 3},
      {"a sharing violation for a moment: tried again", true, false,
       [](FaultyCalls& calls, const fs::path&) {
         calls.replace = [&calls](const wchar_t* a, const wchar_t* b, const wchar_t* c, DWORD d) {
           // With `replace_calls` counted first, calls 1 and 2 fail and call 3 does the real
           // replace, so the case needs at least two retries.
           if (calls.replace_calls < 3) return Fail(ERROR_SHARING_VIOLATION);
           return calls.Real(a, b, c, d);
         };
       },
       Failure::kNone, kCompacted, kPage, 2},
      {"a sharing violation that lasts: the file as it was", true, true,
       [](FaultyCalls& calls, const fs::path&) {
         calls.replace = [](const wchar_t*, const wchar_t*, const wchar_t*, DWORD) {
           return Fail(ERROR_SHARING_VIOLATION);
         };
       },
       Failure::kCannotReplace, kPage, "older backup", 2},
      {"an editor saved by rename just before the replace: its save stays", true, true,
       [](FaultyCalls& calls, const fs::path& page) {
         // Writes a different file and renames it over the page just before the real replace, as
         // an editor saving by rename would.
         calls.replace = [&calls, page](const wchar_t* a, const wchar_t* b, const wchar_t* c,
                                        DWORD d) {
           Write(page.wstring() + L".saved", "the editor's save");
           ::MoveFileExW((page.wstring() + L".saved").c_str(), a, MOVEFILE_REPLACE_EXISTING);
           return calls.Real(a, b, c, d);
         };
       },
       Failure::kChangedDuringRun, "the editor's save", "older backup", 2},
  };
  // Every case uses the same DIR, emptied afresh by RunCase.
  for (const Case& c : cases) RunCase(dir, c);

  // A stop (Ctrl+C, the progress window closed) before the replace: nothing
  // changes, and nothing is left.
  fs::remove_all(dir);
  fs::create_directories(dir);
  Write(dir / "page.htm", kPage);
  skarvel::StopGate gate;
  skarvel::ReplaceCalls calls;
  // The plain calls, with no faults.
  skarvel::WindowsFileSystem file_system(gate, calls);
  skarvel::NoProgress quiet;
  // The gate is stopped before CompactFile starts, so the stop is already in place at the replace.
  gate.Stop();
  const skarvel::Status stopped =
      skarvel::CompactFile(skarvel::Utf8FromWide((dir / "page.htm").wstring()), file_system, quiet);
  // One file afterwards means no temporary copy was left beside the page.
  Check(!stopped.ok() && Read(dir / "page.htm") == kPage && Listing(dir).size() == 1,
        "a stop before the replace leaves the file as it was, and nothing else");
  // 0 only when every check passed.
  return failures == 0 ? 0 : 1;
}
