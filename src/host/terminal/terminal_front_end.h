// The terminal front end: the dialogue in the terminal as it is, the graphics screen drawn into it
// in half-block cells, keys typed there going to the emulated keyboard.
#pragma once

#include <memory>
#include <string>

#include "host/front_end.h"
#include "host/terminal/cell_renderer.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_session.h"

namespace host {

class TerminalFrontEnd final : public FrontEnd {
 public:
  // On the terminal of standard output, keys from the terminal they are typed into
  // (TerminalKeys); nullptr, with the reason in `why`, when standard output is none or a
  // terminal that cannot show the picture (TERM unset or dumb, no colours per terminfo). Throws
  // ResourceUnavailable when the system has no descriptor left for the terminal.
  static std::unique_ptr<TerminalFrontEnd> open(std::string& why);
  ~TerminalFrontEnd() override;

  bool enter_graphics() override;
  void leave_graphics(Handover why) override;
  void present(const pc::Frame& frame) override;
  pc::Nanos next_frame_due(pc::Nanos now) override;
  bool output_waits() const override { return session_.behind(); }
  void flush_output() override { session_.flush(); }
  void take_events(FrontEndEvents& events) override { keys_.read(events); }
  void show_title(std::string_view progress) override;

 private:
  TerminalFrontEnd();

  TerminalKeys keys_;
  TerminalSession session_;
  CellRenderer renderer_;
  int columns_ = 0;
  int rows_ = 0;
  CellShape shape_;
  std::string output_;
};

}  // namespace host
