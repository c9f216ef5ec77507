// The signals a run answers (interrupt, quit, termination, hang-up, the job stopped and continued,
// resize), taken as events on a file descriptor instead of asynchronous handlers, so the terminal
// is given back by ordinary code. Must be set up before any other thread starts, so that every
// thread blocks them.
#pragma once

namespace host {

class HostSignals {
 public:
  // Throws ResourceUnavailable when the system gives no signal descriptor.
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

// Whether the signal ends the run: interrupt, quit, termination, hang-up.
bool ends_the_run(int signal_number);

// Stops the whole process as the terminal's job control does (SIGTSTP for Ctrl-Z, SIGTTOU for a
// background job that wants the terminal), and returns once it is continued. Returns at once
// where the stop does not apply: the signal ignored, or an orphaned process group, whose stops
// the kernel discards because no shell is left to continue it. False when it was ignored.
bool stop_job(int signal_number);

// The exit status of a run ended by a signal.
constexpr int exit_status_for_signal(int signal_number) {
  return 128 + signal_number;
}

}  // namespace host
