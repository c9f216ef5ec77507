// Pixels handed to a terminal on the same machine in POSIX shared memory, as kitty's graphics
// commands take them (t=s): the command names the object, the terminal reads it and unlinks it.
// One object at a time: the next is made only once the terminal has read the last, so a terminal
// that falls behind finds at most one waiting, and a picture it could not take is skipped rather
// than queued. Whatever the terminal has not read is unlinked here, so that nothing is left in
// /dev/shm after the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

class KittySharedMemory {
 public:
  KittySharedMemory();
  ~KittySharedMemory() { discard(); }
  KittySharedMemory(const KittySharedMemory&) = delete;
  KittySharedMemory& operator=(const KittySharedMemory&) = delete;

  // Whether the terminal has read (and unlinked) the last object handed to it, or there is none.
  bool taken() const;
  // A new object holding `bytes`, its name ("/lavalamp-PID-N") for the command; empty when the
  // last one is still unread or the system refuses one (no room in /dev/shm): nothing to send.
  std::string hand_over(std::string_view bytes);
  // The last object unlinked if the terminal has not: it will not be read now (a stop, an end).
  void discard();

  const std::string& last_name() const { return name_; }

 private:
  std::string prefix_;  // "/lavalamp-PID-"
  std::uint64_t count_ = 0;
  std::string name_;  // the last object handed over, until found read or discarded
};

}  // namespace host
