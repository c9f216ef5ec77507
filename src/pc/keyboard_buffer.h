// The BIOS keyboard buffer: a ring of 16 keystroke words at 0040:001E, of which 15 can be full;
// a key pressed into a full buffer is dropped (the BIOS beeps). Each keystroke carries its
// character and its scan code; keys without a character (arrows, function keys) carry 0.
//
// Front ends press keys from their own thread; the program takes them on its thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace pc {

struct Keystroke {
  std::uint8_t character = 0;
  std::uint8_t scan_code = 0;
};

class KeyboardBuffer {
 public:
  static constexpr std::size_t capacity = 15;

  // Returns false when the buffer was full and the key was dropped.
  bool press(Keystroke key);
  bool key_waiting() const;
  // Blocks until a key is there.
  Keystroke take();
  std::optional<Keystroke> try_take();

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Keystroke> keys_;
};

}  // namespace pc
