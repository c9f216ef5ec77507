// The CRT timing's conversions between nanoseconds and dots, formed in 64-bit pieces so that
// 32-bit builds compute them too, against the same quotients formed in 128 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "pc/crt_timing.h"

namespace {

using pc::crt::dot_clock_hz;

std::int64_t dots_in_128_bits(std::int64_t t) {
  return static_cast<std::int64_t>((static_cast<__int128>(t) * dot_clock_hz) / 1'000'000'000);
}

std::int64_t time_in_128_bits(std::int64_t dots) {
  const __int128 scaled = static_cast<__int128>(dots) * 1'000'000'000;
  return static_cast<std::int64_t>((scaled + dot_clock_hz - 1) / dot_clock_hz);
}

TEST(CrtTimingArithmetic, AsIn128Bits) {
  std::mt19937_64 random(70);
  for (std::int64_t i = 0; i < 400000; ++i) {
    // Around zero step by step, then spread over the range whose results fit 64 bits.
    const std::int64_t t =
        i < 200000 ? i - 100000 : static_cast<std::int64_t>(random()) >> (6 + random() % 58);
    ASSERT_EQ(pc::crt::dots_at(t), dots_in_128_bits(t)) << t;
    const std::int64_t dots = t >> 6;
    ASSERT_EQ(pc::crt::time_of_dot(dots), time_in_128_bits(dots)) << dots;
  }
}

}  // namespace
