// The terminal front end: the dialogue in the terminal as it is, the graphics screen drawn into it
// in half-block cells, keys typed there going into the PC's keyboard buffer.
#pragma once

#include <memory>
#include <string>

#include "host/mode_handshake.h"
#include "host/program_thread.h"
#include "host/signals.h"
#include "host/terminal/cell_renderer.h"
#include "host/terminal/terminal_session.h"
#include "pc/machine.h"

namespace host {

class TerminalFrontEnd final : public pc::DisplayHost {
 public:
  TerminalFrontEnd(pc::Machine& machine, HostSignals& signals);
  ~TerminalFrontEnd() override;

  void video_mode_changed(pc::VideoMode mode) override { handshake_.request(mode); }

  // Serves the terminal until the program ends; gives the exit status.
  int run(ProgramThread& program);

 private:
  void apply_mode(pc::VideoMode mode);
  void refit();
  void draw();
  void read_keys();
  [[noreturn]] void end_by_signal(int signal_number);

  pc::Machine& machine_;
  HostSignals& signals_;
  ModeHandshake handshake_;
  int owned_input_fd_ = -1;  // /dev/tty, when standard input is not the terminal
  TerminalSession session_;
  CellRenderer renderer_;
  std::unique_ptr<pc::Frame> frame_ = std::make_unique<pc::Frame>();
  std::string output_;
};

}  // namespace host
