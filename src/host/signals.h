// The signals a front end answers (interrupt, termination, hang-up, resize), taken as events on
// a file descriptor instead of asynchronous handlers, so the terminal is restored by ordinary
// code. Must be set up before any other thread starts, so that every thread blocks them.
#pragma once

namespace host {

class HostSignals {
 public:
  HostSignals();
  ~HostSignals();
  HostSignals(const HostSignals&) = delete;
  HostSignals& operator=(const HostSignals&) = delete;

  int fd() const { return fd_; }
  // The signal that arrived, 0 when none.
  int take();

 private:
  int fd_ = -1;
};

// The exit status of a run ended by a signal.
constexpr int exit_status_for_signal(int signal_number) {
  return 128 + signal_number;
}

}  // namespace host
