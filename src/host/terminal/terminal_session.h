// The terminal's screen as the graphics screen: the alternate screen, no cursor, no wrap, the
// window's title saying how the run goes; and all of it given back afterwards, whichever way the
// run ends. The keys and the terminal's modes are TerminalKeys' business.
#pragma once

#include <string>
#include <string_view>

#include "host/terminal/cell_renderer.h"

namespace host {

class TerminalSession {
 public:
  // Draws on the terminal of output_fd, through a description of that terminal of its own.
  explicit TerminalSession(int output_fd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void enter_graphics();
  // The picture set the terminal's palette (terminal_palette.h): leaving puts back its own.
  void palette_changed() { palette_changed_ = true; }
  // Back to the shell's screen: colours, its palette, cursor, wrap, the normal screen, the title
  // it had.
  // `clear_screen` then clears it as a switch to text mode clears the PC's screen.
  void leave_graphics(bool clear_screen);

  // The title of the terminal's window while the graphics screen is shown, and again whenever
  // it is shown anew; the terminal's own title comes back when it is left.
  void set_title(std::string_view title);

  // The terminal's size in cells, and the shape of a cell from the window's size in pixels when
  // the terminal reports it (1:2 when it does not).
  bool size(int& columns, int& rows, CellShape& shape) const;
  // False when the terminal can no longer be written.
  bool write(std::string_view bytes) const;
  int output_fd() const { return output_fd_; }

 private:
  void write_title() const;

  int output_fd_;
  bool owned_fd_ = false;  // opened here, without waiting on writes
  bool in_graphics_ = false;
  bool palette_changed_ = false;
  std::string title_;
};

}  // namespace host
