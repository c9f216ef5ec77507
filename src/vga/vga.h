// Mode 13h access: the BIOS mode switch, the clipped pixel store, the DAC palette and the
// vertical-retrace flag. Every operation goes straight to the hardware; nothing is buffered.
#pragma once

#include <cstdint>

namespace vga {

// One DAC entry: 6-bit intensities, red first, as the DAC's data register takes them.
struct PaletteEntry {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

inline constexpr std::int16_t mode_graphics_320x200 = 0x13;
inline constexpr std::int16_t mode_text_80x25 = 0x03;

// INT 10h function 00h; the BIOS's answer is not checked.
void set_video_mode(std::int16_t mode);

// Stores the low byte of colour at (x, y); does nothing outside 0..319 x 0..199.
void put_pixel(std::int16_t x, std::int16_t y, std::int16_t colour);

void set_palette_entry(std::int16_t index, PaletteEntry entry);
void get_palette_entry(std::int16_t index, PaletteEntry* entry);

// Writes the entry as (red, 0, 0).
void set_red_entry(std::uint8_t index, std::uint8_t red);
// Reads all three components and keeps only red.
void get_red_entry(std::int16_t index, std::uint8_t* red);

// 1 while the vertical retrace is in progress, else 0.
std::int16_t in_vertical_retrace();

// Returns at the beginning of the next vertical retrace, never inside one already running.
void wait_for_retrace();

}  // namespace vga
