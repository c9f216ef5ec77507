// The VGA's graphics window at A000:0000, 64 KiB, of which mode 13h shows the first 64,000 bytes:
// 320 bytes a row, 200 rows, one palette index a pixel.
//
// The program thread stores while a front end copies, so each byte is an atomic with relaxed
// ordering: on x86 that is a plain byte move, and a copy sees every byte either old or new.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;
inline constexpr std::size_t screen_bytes = std::size_t{screen_width} * screen_height;

using ScreenPixels = std::array<std::uint8_t, screen_bytes>;

class VideoMemory {
 public:
  static constexpr std::size_t window_size = 0x10000;

  void store(std::uint16_t offset, std::uint8_t value) {
    bytes_[offset].store(value, std::memory_order_relaxed);
    // One thread stores at a time: a plain increment, published after the byte.
    generation_.store(generation_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }
  std::uint8_t load(std::uint16_t offset) const {
    return bytes_[offset].load(std::memory_order_relaxed);
  }
  void fill(std::uint8_t value);
  void copy_screen(ScreenPixels& out) const;
  // Counts the stores: a copy taken at one count needs no refresh while the count stands.
  std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

 private:
  std::array<std::atomic<std::uint8_t>, window_size> bytes_{};
  std::atomic<std::uint64_t> generation_{0};
};

}  // namespace pc
