// A DAC colour as an 8-bit display shows it.
#pragma once

#include <cstdint>

namespace pc {

// A 6-bit DAC intensity on an 8-bit display: 0 stays 0, 63 becomes 255, rounded to nearest.
constexpr std::uint8_t widen_6_to_8(std::uint8_t v) {
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

}  // namespace pc
