// The browser front end: the emulated screen drawn on the page's canvas, the page's keys into the
// emulated keyboard. The page (web/lamp.js) scales and draws; this side turns each frame into
// RGBA pixels through its palette, as the VGA's DAC would on the way to the monitor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/browser/page_console.h"
#include "host/front_end.h"
#include "pc/machine.h"

namespace host {

class PageFrontEnd final : public FrontEnd {
 public:
  // `machine` tells which calendar second the program read and `console` what it was given to
  // read, for the page's link to this lamp.
  PageFrontEnd(const pc::Machine& machine, const PageConsole& console)
      : machine_(machine), console_(console) {}

  bool enter_graphics() override;
  void leave_graphics(Handover why) override;
  void present(const pc::Frame& frame) override;
  // At a retrace, every retrace: the page draws the latest at its own rate. While the field is
  // painted, shortly before the page's next frame but one: the painting gives the page its
  // turn when a frame is wanted, and is drawn at the display's rate.
  pc::Nanos next_frame_due(pc::Nanos now) override;
  void take_events(FrontEndEvents& events) override;
  void show_title(std::string_view progress) override;

 private:
  const pc::Machine& machine_;
  const PageConsole& console_;
  std::vector<std::uint32_t> rgba_;  // the frame as the page last had it, empty before one
  std::vector<std::uint32_t> next_rgba_;
  bool last_paced_ = false;  // whether that frame came at a retrace
};

}  // namespace host
