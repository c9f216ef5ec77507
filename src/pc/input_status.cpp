#include "pc/input_status.h"

#include "pc/crt_timing.h"

namespace pc {
namespace {

// A host that stopped the program for longer than this (a suspended laptop, a stopped job) is not
// made up for frame by frame: the emulated display picks up at the present moment instead.
constexpr Nanos max_status_lag = 250'000'000;

}  // namespace

InputStatus::Sample InputStatus::read_p3da(Clock& clock) {
  if (!shown_) {
    dot_ = crt::dots_at(clock.now());
    shown_ = crt::status_at_dot(dot_);
    return {*shown_, -1};
  }

  const crt::StatusChange change = crt::next_status_change(dot_);
  const bool retrace_changes = ((change.status ^ *shown_) & crt::status_vertical_retrace) != 0;
  if (retrace_changes) {
    const Nanos now = clock.now();
    if (now - crt::time_of_dot(dot_) > max_status_lag) {
      dot_ = crt::dots_at(now);
      shown_ = crt::status_at_dot(dot_);
      return {*shown_, -1};
    }
    const Nanos change_time = crt::time_of_dot(change.dot);
    if (now < change_time) clock.sleep_until(change_time);
  }

  dot_ = change.dot;
  shown_ = change.status;
  Sample sample{change.status, -1};
  if (retrace_changes && (change.status & crt::status_vertical_retrace) != 0)
    sample.retrace_began = change.dot / crt::frame_dots;
  return sample;
}

}  // namespace pc
