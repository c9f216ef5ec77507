#include "host/saver/saver_front_end.h"

#include <cstdio>

#include "pc/crt_timing.h"
#include "sim/palette.h"

namespace host {
namespace {

// The key that ends a lamp: any key is one to the program.
constexpr pc::Keystroke space_bar{' ', 0x39};

// While the window can be seen, a look at every retrace: the palette moves at every fourth.
// While it cannot, a look at the window's events now and then, and nothing drawn.
constexpr pc::Nanos hidden_look_ns = 100'000'000;

}  // namespace

bool SaverFrontEnd::enter_graphics() {
  lamp_began_ = Clock::now();
  shown_.reset();
  return true;
}

void SaverFrontEnd::leave_graphics(Handover why) {
  switch (why) {
    case Handover::text_mode:  // the lamp ended: the window as found until the next
      window_.clear();
      window_.flush();
      shown_.reset();
      break;
    case Handover::stopped:  // the picture stays while the job is stopped
      break;
    case Handover::ended:
      window_.give_back();
      break;
  }
}

bool SaverFrontEnd::shows(const pc::Frame& frame) const {
  return shown_ && shown_->mode == frame.mode &&
         shown_->pixels_generation == frame.pixels_generation &&
         shown_->overscan == frame.overscan && shown_->palette == frame.palette;
}

void SaverFrontEnd::present(const pc::Frame& frame) {
  if (fps_) count_steps(frame);
  if (!window_.shown()) return;
  if (!window_.needs_whole() && shows(frame)) return;
  window_.draw(frame);
  shown_ = Shown{frame.mode, frame.pixels_generation, frame.palette, frame.overscan};
  if (fps_ && !rate_text_.empty()) window_.label(rate_text_);
  window_.flush();
}

// Steps since the first one seen, over the host's time since: one step more or less is a
// wide error over one second, and the rate since the rotation began settles on the lamp's own.
void SaverFrontEnd::count_steps(const pc::Frame& frame) {
  if (frame.number < 0) return;  // the painting: no rotation yet
  const std::int64_t step = frame.number / sim::retraces_per_step;
  const Clock::time_point now = Clock::now();
  if (step == rate_last_step_) return;
  const bool first_start = rate_last_step_ < 0;
  rate_last_step_ = step;
  if (first_start) return;  // the step seen first may have begun a while ago
  // From here every figure is taken at the start of a step.
  if (rate_first_step_ < 0 || step < rate_first_step_) {
    rate_first_step_ = step;
    rate_since_ = now;
    rate_shown_ = now;
    return;
  }
  if (now - rate_shown_ < std::chrono::seconds(1)) return;
  rate_shown_ = now;
  const double seconds = std::chrono::duration<double>(now - rate_since_).count();
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%.2f steps/s",
                                   static_cast<double>(step - rate_first_step_) / seconds);
  rate_text_.assign(text, static_cast<std::size_t>(length));
  shown_.reset();  // drawn again with the new figure
}

pc::Nanos SaverFrontEnd::next_frame_due(pc::Nanos now) {
  return now + (window_.shown() ? pc::crt::frame_period_ns() : hidden_look_ns);
}

void SaverFrontEnd::take_events(FrontEndEvents& events) {
  window_.take_events();
  if (!window_.fault().empty()) {
    events.fault(window_.fault());
    return;
  }
  if (key_given_) return;
  const bool cycle_over = cycle_ > 0 && Clock::now() - lamp_began_ >= std::chrono::seconds(cycle_);
  if (window_.closed() || cycle_over) {
    events.key(space_bar);
    key_given_ = true;
  }
}

}  // namespace host
