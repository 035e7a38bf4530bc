// On SIGINT, SIGTERM or SIGHUP: remove the run's temporary files, then end
// the program as that signal ends it.
#pragma once

#include "platform/temp_files.h"

namespace skarvel {

// Blocks the three signals in the calling thread, and so in every thread it
// starts afterwards, and waits for them in a thread of its own. Make it
// first in main(), before any other thread.
class InterruptCleanup {
 public:
  explicit InterruptCleanup(TempFiles& temp_files);
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;
};

}  // namespace skarvel
