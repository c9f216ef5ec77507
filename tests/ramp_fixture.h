// The red ramp the palette must hold: entries 0..64 as tabulated, the rest by its symmetries.
#pragma once

#include <array>
#include <cstdint>

namespace testing_pc {

inline constexpr std::uint8_t ramp_first_quarter[65] = {
    0,  1,  3,  4,  6,  7,  9,  10, 12, 13, 15, 16, 18, 19, 21, 22, 24, 25, 26, 28, 29, 31,
    32, 33, 35, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 54,
    55, 56, 56, 57, 58, 58, 59, 59, 60, 60, 61, 61, 61, 62, 62, 62, 62, 62, 62, 62, 62};

inline std::array<std::uint8_t, 256> expected_ramp() {
  std::array<std::uint8_t, 256> ramp{};
  for (int i = 0; i <= 64; ++i) ramp[i] = ramp_first_quarter[i];
  for (int i = 65; i < 128; ++i) ramp[i] = ramp[128 - i];
  for (int i = 128; i < 256; ++i) ramp[i] = ramp[i - 128];
  return ramp;
}

}  // namespace testing_pc
