#include "host/capture/gif_timing.h"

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

std::vector<int> step_delays_centiseconds(int steps) {
  std::vector<int> delays;
  delays.reserve(static_cast<std::size_t>(steps));
  for (int s = 0; s < steps; ++s) {
    delays.push_back(static_cast<int>(step_start_centiseconds(s + 1) - step_start_centiseconds(s)));
  }
  return delays;
}

}  // namespace host
