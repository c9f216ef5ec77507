// The CRT timing of VGA mode 13h: the 25.175 MHz dot clock, 800 dots a line, 449 lines a frame,
// so 70.086 frames a second. The picture is the first 640 dots of lines 0..399: 320 pixels each
// two dots wide, 200 rows each scanned twice. Vertical retrace is the sync pulse on lines 412
// and 413.
//
// Input status register 1 (3DAh) shows two of the CRT's signals:
//   bit 0  display enable inactive: set while the beam is outside the picture's 640 x 400 dots
//          (the border, the horizontal blanking and retrace of every line, the vertical blanking)
//   bit 3  vertical retrace: set on lines 412 and 413
//
// Frame n begins with line 0 at n * frame_dots; retrace n begins on line 412 of frame n.
// Time is converted to dots exactly, in integers, so edges never drift over a long run.
#pragma once

#include <cstdint>

#include "pc/clock.h"

namespace pc::crt {

inline constexpr std::int64_t dot_clock_hz = 25'175'000;
inline constexpr std::int64_t dots_per_line = 800;
inline constexpr std::int64_t lines_per_frame = 449;
inline constexpr std::int64_t frame_dots = dots_per_line * lines_per_frame;
inline constexpr std::int64_t display_dots_per_line = 640;
inline constexpr std::int64_t display_lines = 400;
inline constexpr std::int64_t retrace_start_line = 412;
inline constexpr std::int64_t retrace_end_line = 414;  // first line after the pulse
inline constexpr double frames_per_second = double(dot_clock_hz) / double(frame_dots);

inline constexpr std::uint8_t status_display_inactive = 0x01;
inline constexpr std::uint8_t status_vertical_retrace = 0x08;

// Dots elapsed at time t (rounded down), and the time at which a dot count is reached (rounded up).
std::int64_t dots_at(Nanos t);
Nanos time_of_dot(std::int64_t dots);

Nanos retrace_start(std::int64_t frame);
Nanos frame_period_ns();  // rounded, for display pacing only

// Index of the last retrace that has begun at or before t; -1 before the first.
std::int64_t retrace_index(Nanos t);

// Bits 0 and 3 of input status register 1 while dot `dots` is scanned.
std::uint8_t status_at_dot(std::int64_t dots);

// The first dot after `dots` at which bit 0 or bit 3 changes, and both bits from then on.
struct StatusChange {
  std::int64_t dot;
  std::uint8_t status;
};
StatusChange next_status_change(std::int64_t dots);

}  // namespace pc::crt
