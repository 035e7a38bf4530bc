/*
 * Removes the listed temporary files when SIGINT, SIGTERM or SIGHUP arrives, on a thread that
 * takes the signal with sigwait, then lets that signal end the process by its default action.
 */
#include "platform/posix_interrupts.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <thread>

namespace skarvel {
namespace {

sigset_t InterruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  return signals;
}

}  // namespace

void InterruptCleanup::Start(std::shared_ptr<TempFiles> temp_files) {
  const sigset_t signals = InterruptSignals();
  // Blocked before the thread starts, which inherits the mask; sigwait only takes blocked signals.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  try {
    std::thread([temp_files = std::move(temp_files), signals] {
      int signal_number = 0;
      if (sigwait(&signals, &signal_number) != 0) return;
      temp_files->RemoveAll();
      // End as the signal would have ended the program.
      ::signal(signal_number, SIG_DFL);
      sigset_t this_one;
      sigemptyset(&this_one);
      sigaddset(&this_one, signal_number);
      // Still blocked here, so raise would only leave it pending.
      pthread_sigmask(SIG_UNBLOCK, &this_one, nullptr);
      ::raise(signal_number);
    }).detach();
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    throw;
  }
}

}  // namespace skarvel
