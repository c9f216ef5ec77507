// A DAC colour as an 8-bit display shows it.
#pragma once

#include <cstdint>

#include "pc/vga_dac.h"

namespace pc {

// A 6-bit DAC intensity on an 8-bit display: 0 stays 0, 63 becomes 255, rounded to nearest.
constexpr std::uint8_t widen_6_to_8(std::uint8_t v) {
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

constexpr Rgb8 widen(const Rgb6& c) {
  return {widen_6_to_8(c.red), widen_6_to_8(c.green), widen_6_to_8(c.blue)};
}

// A whole table, for pictures of a palette kept apart from the DAC (a recorded run's).
inline Colours widen(const Palette& palette) {
  Colours colours;
  for (std::size_t i = 0; i < palette.size(); ++i) colours[i] = widen(palette[i]);
  return colours;
}

}  // namespace pc
