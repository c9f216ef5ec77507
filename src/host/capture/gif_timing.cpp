#include "host/capture/gif_timing.h"

#include <algorithm>
#include <cstdint>

#include "pc/crt_timing.h"
#include "sim/palette.h"

namespace host {
namespace {

// The time at which step `step` begins, in hundredths of a second, rounded to nearest; exact
// in integers, from the dot clock.
std::int64_t step_start_centiseconds(std::int64_t step) {
  const std::int64_t dots = step * sim::retraces_per_step * pc::crt::frame_dots;
  return (dots * 100 * 2 + pc::crt::dot_clock_hz) / (2 * pc::crt::dot_clock_hz);
}

}  // namespace

std::vector<int> frame_steps(int steps, int every) {
  std::vector<int> shown;
  shown.reserve(static_cast<std::size_t>(steps / every + 1));
  for (int s = 0; s < steps; s += every) shown.push_back(s);
  return shown;
}

std::vector<int> frame_delays_centiseconds(int steps, int every) {
  std::vector<int> delays;
  for (const int s : frame_steps(steps, every)) {
    const int next = std::min(s + every, steps);
    delays.push_back(static_cast<int>(step_start_centiseconds(next) - step_start_centiseconds(s)));
  }
  return delays;
}

}  // namespace host
