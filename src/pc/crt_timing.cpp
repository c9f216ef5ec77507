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

// Both conversions are exact quotients of products that need more than 64 bits, truncated
// toward zero. They are formed in 64-bit pieces, so that 32-bit machines, which have no 128-bit
// integers, compute the same: the factor is split off by a division first, and what remains
// multiplies without overflow (below 10^9 * 2.6 * 10^7).
std::int64_t dots_at(Nanos t) {
  constexpr std::int64_t second = 1'000'000'000;
  const std::int64_t whole = t / second, part = t % second;  // both of t's sign
  return whole * dot_clock_hz + part * dot_clock_hz / second;
}

Nanos time_of_dot(std::int64_t dots) {
  constexpr std::int64_t second = 1'000'000'000;
  // (dots * 10^9 + hz - 1) / hz = whole * 10^9 + (rest + fraction), with dots = whole * hz + part.
  const std::int64_t whole = dots / dot_clock_hz, part = dots % dot_clock_hz;
  const std::int64_t rest_numerator = part * second + dot_clock_hz - 1;
  const std::int64_t quotient = whole * second + rest_numerator / dot_clock_hz;
  const std::int64_t remainder = rest_numerator % dot_clock_hz;
  // The remainder's sign may oppose the quotient's: truncation then moves one toward zero.
  if (quotient > 0 && remainder < 0) return quotient - 1;
  if (quotient < 0 && remainder > 0) return quotient + 1;
  return quotient;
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
