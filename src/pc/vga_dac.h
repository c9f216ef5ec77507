// The VGA's colour look-up table (the DAC, "RAMDAC"): 256 entries of 6-bit red, green and blue.
//
// 3C6h (R/W)  PEL mask: ANDed with every pixel value before the look-up; the BIOS sets FFh. A
//             pixel value v shows entry (v AND mask).
// 3C7h (W)    PEL address, read mode: the entry the next reads of 3C9h come from. The DAC has one
//             address counter, which fetches that entry at once and moves on: the entry the
//             next writes of 3C9h would go to is the one after it (value + 1).
// 3C7h (R)    DAC state: bits 0-1 are 3 after an address was written to 3C7h (read mode), 0 after
//             one was written to 3C8h (write mode).
// 3C8h (R/W)  PEL address, write mode: the entry the next writes to 3C9h go to. The entry the
//             next reads of 3C9h would come from is the one before it (value - 1).
// 3C9h (R/W)  PEL data: three accesses per entry, red, green, blue; after the third the address
//             moves on to the next entry by itself, wrapping from 255 to 0. A write is held until
//             its blue byte arrives, then the whole entry changes at once.
// Writing either address register restarts the three-access cycle, for reads and writes alike:
// the DAC counts red, green, blue with one counter. Only the low 6 bits of a data byte are kept:
// the PC VGA's DAC has 6 bits of accuracy per gun.
//
// Its outputs drive the monitor: each entry is widened to the 8 bits a gun of today's displays
// takes once, when it is written, as a RAMDAC looks its colours up once per write and not per
// pixel. Front ends and picture files pack those colours into their own pixel formats.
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

// A colour in 8 bits a gun, as a display shows it.
struct Rgb8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

using Colours = std::array<Rgb8, 256>;

class VgaDac {
 public:
  void write_p3c6(std::uint8_t value);
  std::uint8_t read_p3c6() const;
  void write_p3c7(std::uint8_t index);
  std::uint8_t read_p3c7() const;
  void write_p3c8(std::uint8_t index);
  std::uint8_t read_p3c8() const;
  void write_p3c9(std::uint8_t value);
  std::uint8_t read_p3c9();

  // The 256 entries as stored.
  Palette palette() const;
  // The colour each pixel value shows on the screen, entry (value AND PEL mask), as stored and
  // in 8-bit colour.
  void copy_shown(Palette& palette, Colours& colours) const;
  std::uint8_t pixel_mask() const;
  // The BIOS loads a whole table at a mode switch.
  void load(const Palette& palette);

 private:
  enum class Mode : std::uint8_t { read, write };

  mutable std::mutex mutex_;
  void entry_written(std::size_t index);

  Palette entries_{};
  Colours wide_entries_{};  // entries_ widened to 8 bits a gun
  std::uint8_t pixel_mask_ = 0xFF;
  // As the BIOS's mode switch at power-on left them: 0 written to 3C8h, then all 256 entries.
  Mode mode_ = Mode::write;
  std::uint8_t write_index_ = 0;
  std::uint8_t read_index_ = 0xFF;
  int component_ = 0;   // 0 red, 1 green, 2 blue
  Rgb6 write_latch_{};  // the entry is committed when its blue byte arrives
};

}  // namespace pc
