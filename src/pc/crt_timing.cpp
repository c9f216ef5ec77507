#include "pc/crt_timing.h"

namespace pc::crt {
namespace {

constexpr std::int64_t start_dot = retrace_start_line * dots_per_line;
constexpr std::int64_t end_dot = retrace_end_line * dots_per_line;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
  return a - floor_div(a, b) * b;
}

// The status at a dot of the frame, 0 <= in_frame < frame_dots.
std::uint8_t status_in_frame(std::int64_t in_frame) {
  const std::int64_t line = in_frame / dots_per_line;
  const std::int64_t column = in_frame % dots_per_line;
  std::uint8_t status = 0;
  if (line >= display_lines || column >= display_dots_per_line) status |= status_display_inactive;
  if (in_frame >= start_dot && in_frame < end_dot) status |= status_vertical_retrace;
  return status;
}

// The first change of the status after dot `in_frame` of a frame, as a dot of the same frame;
// frame_dots is the next frame's first dot, where the picture begins again.
StatusChange next_change_in_frame(std::int64_t in_frame) {
  constexpr std::uint8_t border = status_display_inactive;
  constexpr std::uint8_t retrace = status_display_inactive | status_vertical_retrace;
  const std::int64_t line = in_frame / dots_per_line;
  if (line < display_lines) {
    const std::int64_t column = in_frame - line * dots_per_line;
    if (column < display_dots_per_line)
      return {line * dots_per_line + display_dots_per_line, border};
    if (line + 1 < display_lines) return {(line + 1) * dots_per_line, 0};
    return {start_dot, retrace};  // bit 0 stays set from the picture's last line on
  }
  if (in_frame < start_dot) return {start_dot, retrace};
  if (in_frame < end_dot) return {end_dot, border};
  return {frame_dots, 0};
}

}  // namespace

std::int64_t dots_at(Nanos t) {
  return static_cast<std::int64_t>((static_cast<__int128>(t) * dot_clock_hz) / 1'000'000'000);
}

Nanos time_of_dot(std::int64_t dots) {
  const __int128 scaled = static_cast<__int128>(dots) * 1'000'000'000;
  return static_cast<Nanos>((scaled + dot_clock_hz - 1) / dot_clock_hz);
}

Nanos retrace_start(std::int64_t frame) {
  return time_of_dot(frame * frame_dots + start_dot);
}
Nanos frame_period_ns() {
  return (frame_dots * 1'000'000'000 + dot_clock_hz / 2) / dot_clock_hz;
}

std::int64_t retrace_index(Nanos t) {
  return floor_div(dots_at(t) - start_dot, frame_dots);
}

std::uint8_t status_at_dot(std::int64_t dots) {
  return status_in_frame(floor_mod(dots, frame_dots));
}

StatusChange next_status_change(std::int64_t dots) {
  const std::int64_t frame_begin = floor_div(dots, frame_dots) * frame_dots;
  const StatusChange change = next_change_in_frame(dots - frame_begin);
  return {frame_begin + change.dot, change.status};
}

}  // namespace pc::crt
