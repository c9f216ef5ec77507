#include "pc/crt_timing.h"

namespace pc::crt {
namespace {

constexpr std::int64_t start_dot = retrace_start_line * dots_per_line;
constexpr std::int64_t end_dot = retrace_end_line * dots_per_line;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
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
Nanos retrace_end(std::int64_t frame) {
  return time_of_dot(frame * frame_dots + end_dot);
}
Nanos frame_period_ns() {
  return (frame_dots * 1'000'000'000 + dot_clock_hz / 2) / dot_clock_hz;
}

bool in_retrace(Nanos t) {
  const std::int64_t in_frame = dots_at(t) % frame_dots;
  return in_frame >= start_dot && in_frame < end_dot;
}

std::int64_t retrace_index(Nanos t) {
  return floor_div(dots_at(t) - start_dot, frame_dots);
}

Edge next_edge_after(Nanos t) {
  const std::int64_t dots = dots_at(t);
  const std::int64_t frame = floor_div(dots, frame_dots);
  // The edge must lie strictly after t; dots_at rounds down, so an edge at the current dot
  // counts only if its exact time is later than t.
  for (std::int64_t f = frame; f <= frame + 1; ++f) {
    const Nanos rise = retrace_start(f);
    if (rise > t) return {rise, true, f};
    const Nanos fall = retrace_end(f);
    if (fall > t) return {fall, false, f};
  }
  return {retrace_start(frame + 2), true, frame + 2};
}

}  // namespace pc::crt
