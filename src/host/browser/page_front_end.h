// The browser front end: the emulated screen drawn on the page's canvas, the page's keys into the
// emulated keyboard. The page (web/lamp.js) scales and draws; this side turns each frame into
// RGBA pixels through its palette, as the VGA's DAC would on the way to the monitor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/front_end.h"
#include "pc/machine.h"

namespace host {

class PageFrontEnd final : public FrontEnd {
 public:
  // `machine` tells which calendar second the program read, for the page's link to this lamp.
  explicit PageFrontEnd(const pc::Machine& machine) : machine_(machine) {}

  void enter_graphics() override;
  void leave_graphics(Handover why) override;
  void present(const pc::Frame& frame) override;
  // Every retrace: the page draws the latest at its own rate.
  pc::Nanos next_frame_due(pc::Nanos now) override { return now; }
  int input_fd() const override { return -1; }
  void take_keys(const KeySink& keys) override;
  void show_title(std::string_view progress) override;
  std::string fault() const override { return {}; }

 private:
  const pc::Machine& machine_;
  std::vector<std::uint32_t> rgba_;  // the frame as the page last had it, empty before one
  std::vector<std::uint32_t> next_rgba_;
  bool last_paced_ = false;  // whether that frame came at a retrace
};

// The frame's pixels through its palette, as the bytes R, G, B, A of each pixel in turn.
void frame_to_rgba(const pc::Frame& frame, std::vector<std::uint32_t>& rgba);

}  // namespace host
