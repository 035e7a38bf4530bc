/*
 * Builds the one-line JSON records of the scripting report, each ending in a newline: FileJson for
 * one compacted file and its copies, BackupJson for a restore or delete action, and TotalsJson for
 * the run's totals. Every path, reason and action passes through JsonString, which checks the
 * bytes with Utf8Length and escapes them. A failed status gives an object with outcome "failed"
 * and the fields from FailureFields. Sizes, backup and copies appear only for a file that
 * succeeded.
 */
#include "cli/json_report.h"

#include <cstdio>

namespace skarvel {
namespace {

// The length of the UTF-8 sequence at the start of `text`, or 0 where none
// begins there.
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // An empty view is never passed: JsonString calls this only while text is non-empty.
  const std::uint8_t lead = byte(0);
  std::size_t length;
  std::uint32_t lowest;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  // The mask keeps the lead byte's payload bits: 0x7F >> 2 is 0x1F (five bits) for a two-byte
  // lead, 0x0F for three and 0x07 for four.
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // Comparing with `lowest` rejects overlong forms. For example, E0 80 80 decodes to 0, which is
  // below 0x800. Surrogates and values above U+10FFFF are also rejected, so only well-formed
  // scalar values count.
  return code >= lowest && code <= 0x10FFFF && !surrogate ? length : 0;
}

std::string Number(std::uint64_t value) {
  return std::to_string(value);
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  while (!text.empty()) {
    const char c = text.front();
    const std::size_t length = Utf8Length(text);
    // A bad byte is replaced and skipped alone, so the next byte is checked again. In
    // "caf\xE9.html", 0xE9 is a three-byte lead, but '.' is no continuation byte, so only 0xE9
    // becomes U+FFFD and ".html" is kept.
    if (length == 0) {
      json += "\\ufffd";
      text.remove_prefix(1);
      continue;
    }
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<std::uint8_t>(c) < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      json += escaped;
    } else {
      // A valid multibyte sequence is copied unchanged, with its full length taken in one step.
      json.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return json + "\"";
}

namespace {

std::string FailureFields(const Status& status) {
  return ",\"failure\":" + JsonString(FailureName(status.failure())) +
         ",\"failure_path\":" + JsonString(status.path()) +
         ",\"reason\":" + JsonString(status.reason());
}

}  // namespace

std::string FileJson(std::string_view path, const Status& status, const CompactReport& report,
                     const std::vector<CopyReport>& copies) {
  std::string json = "{\"path\":" + JsonString(path);
  // A failed file ends its object here, with no sizes, backup or copies.
  if (!status.ok()) return json + ",\"outcome\":\"failed\"" + FailureFields(status) + "}\n";
  json += ",\"outcome\":";
  json += report.already_compact ? "\"unchanged\"" : "\"compacted\"";
  json += ",\"size_before\":" + Number(report.size_before);
  json += ",\"size_after\":" + Number(report.size_after);
  // An empty backup path is written as JSON null rather than "".
  json += ",\"backup\":" + (report.backup_path.empty() ? "null" : JsonString(report.backup_path));
  json += ",\"copies\":[";
  for (std::size_t i = 0; i < copies.size(); ++i) {
    if (i > 0) json += ',';
    json += "{\"path\":" + JsonString(copies[i].path) +
            ",\"size\":" + (copies[i].size ? Number(*copies[i].size) : "null");
    // Failure fields are added inside the copy's own object only when that copy failed.
    if (!copies[i].status.ok()) json += FailureFields(copies[i].status);
    json += "}";
  }
  return json + "]}\n";
}

std::string BackupJson(std::string_view path, std::string_view action, std::string_view backup,
                       const Status& status, bool dry_run) {
  std::string json = "{\"path\":" + JsonString(path) + ",\"backup\":" + JsonString(backup);
  if (!status.ok()) return json + ",\"outcome\":\"failed\"" + FailureFields(status) + "}\n";
  return json + ",\"outcome\":" + JsonString(action) +
         ",\"dry_run\":" + (dry_run ? "true" : "false") + "}\n";
}

std::string TotalsJson(const JsonTotals& totals) {
  return "{\"totals\":{\"files\":" + Number(totals.files) +
         ",\"compacted\":" + Number(totals.compacted) +
         ",\"unchanged\":" + Number(totals.unchanged) + ",\"failed\":" + Number(totals.failed) +
         ",\"size_before\":" + Number(totals.size_before) +
         ",\"size_after\":" + Number(totals.size_after) +
         ",\"dry_run\":" + (totals.dry_run ? "true" : "false") + "}}\n";
}

}  // namespace skarvel
