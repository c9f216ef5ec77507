// The program's own thread: the emulated PC runs the program image there while the front end
// keeps the main thread.
#pragma once

#include <atomic>
#include <thread>

#include "pc/machine.h"

namespace host {

class ProgramThread {
 public:
  // Starts the program; throws ResourceUnavailable when no descriptor or no thread can be had.
  explicit ProgramThread(pc::Machine& machine);
  ~ProgramThread();
  ProgramThread(const ProgramThread&) = delete;
  ProgramThread& operator=(const ProgramThread&) = delete;

  // Readable once the program has ended.
  int done_fd() const { return done_fd_; }
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // Joins the thread; the program's exit status.
  int join();

 private:
  int done_fd_ = -1;
  std::atomic<bool> finished_{false};
  int exit_code_ = 0;
  std::thread thread_;
};

}  // namespace host
