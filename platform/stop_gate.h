// Lets a stop that comes from outside a run (Ctrl+C, Ctrl+Break, the
// progress window being closed) wait for the step in flight: the steps that
// change the user's files run whole or not at all.
#pragma once

#include <mutex>

namespace skarvel {

class StopGate {
 public:
  // Runs `step` unless a stop came first; false if it did.
  template <typename Step>
  bool Pass(Step step) {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    step();
    return true;
  }

  // Returns once no step is in flight; none starts afterwards.
  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }

 private:
  std::recursive_mutex mutex_;  // a step may pass the gate again, for a backup within a replace
  bool stopped_ = false;
};

// The gate of this process's own runs, for the handlers of stops, which the
// system calls with no other context.
inline StopGate& ProcessStopGate() {
  static StopGate gate;
  return gate;
}

}  // namespace skarvel
