// The front end of a screen saver hack: the emulated screen on the saver's window, drawn only
// when it changed and only while anything of the window can be seen, and no keyboard at all.
// The one key it ever gives the program is its own: to end a lamp after the cycle's seconds, or
// when its own window is closed.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "host/front_end.h"
#include "host/saver/saver_window.h"

namespace host {

class SaverFrontEnd final : public FrontEnd {
 public:
  // `cycle`: seconds before the lamp is ended for a new one; 0 for never.
  SaverFrontEnd(SaverWindow& window, int cycle, bool fps)
      : window_(window), cycle_(cycle), fps_(fps) {}

  bool enter_graphics() override;
  void leave_graphics(Handover why) override;
  void present(const pc::Frame& frame) override;
  pc::Nanos next_frame_due(pc::Nanos now) override;
  void take_events(FrontEndEvents& events) override;
  void show_title(std::string_view progress) override { window_.set_title(progress); }

 private:
  using Clock = std::chrono::steady_clock;

  // What the window shows, to tell whether a frame would change it.
  struct Shown {
    pc::VideoMode mode;
    std::uint64_t pixels_generation;
    pc::Palette palette;
    std::uint8_t overscan;
  };
  bool shows(const pc::Frame& frame) const;
  void count_steps(const pc::Frame& frame);

  SaverWindow& window_;
  int cycle_;
  bool fps_;
  Clock::time_point lamp_began_;
  bool key_given_ = false;
  std::optional<Shown> shown_;

  // The rotation's rate since the first step seen, shown anew every second.
  Clock::time_point rate_since_;
  Clock::time_point rate_shown_;
  std::int64_t rate_first_step_ = -1;
  std::int64_t rate_last_step_ = -1;
  std::string rate_text_;
};

}  // namespace host
