// The program's exit statuses.
#pragma once

namespace skarvel {

inline constexpr int kExitSuccess = 0;     // every file was compacted
inline constexpr int kExitFileFailed = 1;  // at least one file was not
inline constexpr int kExitUsage = 2;       // the command line itself is wrong

}  // namespace skarvel
