// The report for scripts (--json): one JSON object per line, a line for each
// file and one for the totals, the same whatever the user's language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compact_file.h"
#include "skarvel/status.h"

namespace skarvel {

// `text` as a JSON string. Paths are bytes: a byte that is no part of UTF-8
// becomes U+FFFD.
std::string JsonString(std::string_view text);

struct CopyReport {
  std::string path;
  std::optional<std::uint64_t> size;  // none where it was up to date already
  Status status;                      // a copy that failed, apart from its page
};

// A file's line: its path, outcome ("compacted", "unchanged" or "failed"),
// sizes, backup and compressed copies, or its failure's name and reason.
std::string FileJson(std::string_view path, const Status& status, const CompactReport& report,
                     const std::vector<CopyReport>& copies);

struct JsonTotals {
  std::uint64_t files = 0, compacted = 0, unchanged = 0, failed = 0;
  std::uint64_t size_before = 0, size_after = 0;
  bool dry_run = false;
};

std::string TotalsJson(const JsonTotals& totals);

// A line for --restore or --delete-backups: the page, its backup, and what
// was done ("restored", "deleted", "none"), or would be done in a dry run,
// or the failure.
std::string BackupJson(std::string_view path, std::string_view action, std::string_view backup,
                       const Status& status, bool dry_run);

}  // namespace skarvel
