// Ctrl-C, SIGTERM and SIGHUP end lavalamp-capture at once, whether it is painting or writing,
// with exit status 128 + the signal and nothing left behind that was not there before.
//
// The signals arrive as events (signals.h) on a thread of its own, which cleans up in ordinary
// code and ends the process. Steps that must not be cut in two, such as creating a temporary file
// and noting it for the clean-up, or renaming finished pictures into place, run under hold(): a
// signal that comes meanwhile ends the process only after them.
#pragma once

#include <functional>
#include <mutex>
#include <thread>

#include "host/signals.h"

namespace host {

class SignalEnding {
 public:
  // Before any other thread starts, so that every thread blocks the signals. Throws
  // ResourceUnavailable when the signal descriptor or the thread cannot be had.
  explicit SignalEnding(std::function<void()> clean_up);
  ~SignalEnding();
  SignalEnding(const SignalEnding&) = delete;
  SignalEnding& operator=(const SignalEnding&) = delete;

  template <typename Work>
  decltype(auto) hold(Work&& work) {
    const std::lock_guard lock(mutex_);
    return work();
  }

 private:
  void watch();

  HostSignals signals_;
  int wake_fd_ = -1;  // tells the watcher that the run is over
  std::function<void()> clean_up_;
  std::mutex mutex_;
  std::thread watcher_;
};

}  // namespace host
