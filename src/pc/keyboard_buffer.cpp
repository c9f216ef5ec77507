#include "pc/keyboard_buffer.h"

namespace pc {

bool KeyboardBuffer::press(Keystroke key) {
  {
    std::lock_guard lock(mutex_);
    if (keys_.size() >= capacity) return false;
    keys_.push_back(key);
  }
  arrived_.notify_all();
  return true;
}

bool KeyboardBuffer::key_waiting() const {
  std::lock_guard lock(mutex_);
  return !keys_.empty();
}

Keystroke KeyboardBuffer::take() {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [this] { return !keys_.empty(); });
  const Keystroke key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<Keystroke> KeyboardBuffer::try_take() {
  std::lock_guard lock(mutex_);
  if (keys_.empty()) return std::nullopt;
  const Keystroke key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace pc
