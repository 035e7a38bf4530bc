// On SIGINT, SIGTERM or SIGHUP: remove the run's temporary files, then end
// the program as that signal ends it.
#pragma once

#include <memory>

#include "platform/temp_files.h"

namespace skarvel {

class InterruptCleanup {
 public:
  // Blocks the three signals in the calling thread, and so in every thread
  // it starts afterwards, and waits for them in a thread of its own, which
  // keeps `temp_files` for as long as the process lasts. Call it first in
  // main(), before any other thread. Throws std::system_error when the
  // thread cannot be started; the signals are then unblocked again.
  static void Start(std::shared_ptr<TempFiles> temp_files);
};

}  // namespace skarvel
