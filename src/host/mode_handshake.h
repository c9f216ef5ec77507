// Carries a BIOS mode switch from the program thread to the front end's thread and back: the
// program's call returns only once the front end shows the new mode, so the farewell, say, is
// written only after the terminal has been given back and cleared.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

#include "pc/machine.h"

namespace host {

class ModeHandshake final : public pc::DisplayHost {
 public:
  // Throws ResourceUnavailable when the system gives no event descriptor.
  ModeHandshake();
  ~ModeHandshake() override;
  ModeHandshake(const ModeHandshake&) = delete;
  ModeHandshake& operator=(const ModeHandshake&) = delete;

  // Program thread, from the BIOS mode switch.
  void video_mode_changed(pc::VideoMode mode) override { request(mode); }

  // Program thread: asks for the switch and waits until it is served.
  void request(pc::VideoMode mode);
  // Front end: an event file descriptor that becomes readable when a request waits.
  int wake_fd() const { return wake_fd_; }
  // Front end: the waiting request, if any; clears the wake-up.
  std::optional<pc::VideoMode> pending();
  void served();
  // Front end gone: let every request through unserved from now on.
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  std::optional<pc::VideoMode> request_;
  bool closed_ = false;
  int wake_fd_ = -1;
};

}  // namespace host
