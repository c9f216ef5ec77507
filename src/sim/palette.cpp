#include "sim/palette.h"

#include <cstdint>

#include "runtime/math.h"
#include "vga/vga.h"

namespace sim {
namespace {

// Not quite 2*pi (bit pattern 401921FB53C8D4F1h, 7.18e-9 short): with it the peaks at entries 64
// and 192 fall just below 63 in extended precision and truncate to 62.
constexpr double two_pi_approximately = 6.2831853;
constexpr float ramp_entries = 256.0f;
constexpr float ramp_height = 63.0f;

// Entries i = from down to (but not including) down_to each take the red of entry i - 1.
// Descending, so every entry is read before it is overwritten.
void move_reds_up(std::int32_t from, std::int32_t down_to) {
  std::uint8_t moved_red;
  for (std::int32_t i = from; i > down_to; --i) {
    vga::get_red_entry(static_cast<std::int16_t>(i - 1), &moved_red);
    vga::set_red_entry(static_cast<std::uint8_t>(i), moved_red);
  }
}

}  // namespace

void build_palette_ramp() {
  for (std::int32_t i = 0; i < 256; ++i) {
    // Extended precision throughout; only the argument of sin is rounded to a double.
    const runtime::extended fraction = static_cast<runtime::extended>(i) / ramp_entries;
    const double argument = static_cast<double>(fraction * two_pi_approximately);
    const runtime::extended height = runtime::sin(argument) * ramp_height;
    const auto n = static_cast<std::int16_t>(runtime::truncate_to_int32(height));
    const auto magnitude = static_cast<std::int16_t>(n < 0 ? -n : n);
    vga::set_red_entry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(magnitude));
  }
}

void rotate_palette_once() {
  std::uint8_t saved_red;
  vga::wait_for_retrace();
  vga::get_red_entry(255, &saved_red);
  move_reds_up(255, 191);
  vga::wait_for_retrace();
  move_reds_up(191, 127);
  vga::wait_for_retrace();
  move_reds_up(127, 63);
  vga::wait_for_retrace();
  move_reds_up(63, 0);
  vga::set_red_entry(0, saved_red);
}

}  // namespace sim
