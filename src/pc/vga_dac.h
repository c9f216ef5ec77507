// The VGA's colour look-up table (the DAC, "RAMDAC"): 256 entries of 6-bit red, green and blue.
//
// 3C6h  PEL mask: ANDed with every pixel value before the look-up.
// 3C7h  PEL address, read mode: the entry the next reads of 3C9h come from.
// 3C8h  PEL address, write mode: the entry the next writes to 3C9h go to.
// 3C9h  PEL data: three accesses per entry, red, green, blue; after the third the address moves on
//       to the next entry by itself, wrapping from 255 to 0.
// Only the low 6 bits of a data byte are kept: the PC VGA's DAC has 6 bits of accuracy per gun.
//
// The program thread drives the ports while a front end copies the table, so every access takes
// a small lock; a copy never shows half of an entry written.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace pc {

struct Rgb6 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

using Palette = std::array<Rgb6, 256>;

class VgaDac {
 public:
  void write_p3c6(std::uint8_t value);
  std::uint8_t read_p3c6() const;
  void write_p3c7(std::uint8_t index);
  void write_p3c8(std::uint8_t index);
  std::uint8_t read_p3c8() const;
  void write_p3c9(std::uint8_t value);
  std::uint8_t read_p3c9();

  Palette palette() const;
  std::uint8_t pixel_mask() const;
  // The BIOS loads a whole table at a mode switch.
  void load(const Palette& palette);

 private:
  mutable std::mutex mutex_;
  Palette entries_{};
  std::uint8_t pixel_mask_ = 0xFF;
  std::uint8_t write_index_ = 0;
  std::uint8_t read_index_ = 0;
  int write_component_ = 0;  // 0 red, 1 green, 2 blue
  int read_component_ = 0;
  Rgb6 write_latch_{};  // the entry is committed when its blue byte arrives
};

}  // namespace pc
