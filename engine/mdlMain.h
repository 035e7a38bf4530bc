// The compaction engine: one run over one file, and the scan at its heart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/file_system.h"
#include "engine/progress.h"

namespace skarvel {

// The working text is the file's content between these two pads, so that
// every look-back and look-ahead of the rules stays inside the text.
inline constexpr std::string_view PadHead = "1234";
inline constexpr std::string_view PadTail = "4321";

inline constexpr std::string_view BackupPrefix = "BackUp - ";

// The backup path of the latest run.
extern std::string BackupPath;

// Blocks drawn since the current run began.
extern int BlockCount;

// Draws the next progress block.
void ProgressStep(ProgressDisplay& display);

// Compacts the `length` bytes at `WorkText` in place: PadHead, the content and
// PadTail. Afterwards they begin with PadHead, the compacted content and
// PadTail, whose length is returned.
std::size_t Compact(char* WorkText, std::size_t length, ProgressDisplay& display);
void Compact(std::string& WorkText, ProgressDisplay& display);

// Compacts `content` and returns the result, pads taken off.
std::string CompactText(std::string_view content, ProgressDisplay& display);
std::string CompactText(std::string_view content);

// The folder part of `path`, then BackupPrefix, then the name part.
std::string MakeBackupPath(const std::string& path);

// Compacts the file at `path` in place and keeps the untouched file as its
// backup. On failure the file is left as it was, nothing new stays behind,
// and `error` says what went wrong, naming the file.
bool OptimizeFile(const std::string& path, FileSystem& file_system, ProgressDisplay& display,
                  std::string* error);

}  // namespace skarvel
