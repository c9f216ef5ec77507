// The terminal as the graphics screen: raw keys, the alternate screen, no cursor; and every bit of
// it given back afterwards, whichever way the run ends.
#pragma once

#include <termios.h>

#include <optional>
#include <string_view>

#include "host/terminal/cell_renderer.h"

namespace host {

class TerminalSession {
 public:
  TerminalSession(int output_fd, int input_fd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void enter_graphics();
  // Back to the shell's terminal: modes, colours, cursor, the normal screen. `clear_screen`
  // then clears it as a switch to text mode clears the PC's screen.
  void leave_graphics(bool clear_screen);
  bool in_graphics() const { return in_graphics_; }

  bool size(int& columns, int& rows) const;
  // The same, and the shape of a cell from the window's size in pixels when the terminal reports
  // it (1:2 when it does not).
  bool size(int& columns, int& rows, CellShape& shape) const;
  // False when the terminal can no longer be written.
  bool write(std::string_view bytes) const;
  int output_fd() const { return output_fd_; }
  int input_fd() const { return input_fd_; }

 private:
  int output_fd_;
  int input_fd_;
  std::optional<termios> saved_modes_;
  bool in_graphics_ = false;
};

}  // namespace host
