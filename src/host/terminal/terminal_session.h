// The terminal's screen as the graphics screen: the alternate screen, no cursor, no wrap, the
// window's title saying how the run goes; and all of it given back afterwards, whichever way the
// run ends. The keys and the terminal's modes are TerminalKeys' business.
//
// Nothing written here ever waits for the terminal: what it cannot take at once waits here, and
// goes on whenever the terminal has room (behind, flush). A terminal that stops reading (a
// stalled emulator, one frozen, flow control) so never holds up the run and its signals.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "host/terminal/cell_renderer.h"

namespace host {

class TerminalSession {
 public:
  // Draws on the terminal of output_fd, through a description of that terminal of its own, whose
  // writes never wait; throws ResourceUnavailable (host/resource_unavailable.h) when the system
  // has no descriptor left for it.
  explicit TerminalSession(int output_fd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void enter_graphics();
  // The picture set the terminal's palette (terminal_palette.h): leaving puts back its own.
  void palette_changed() { palette_changed_ = true; }
  // The picture drew images (sixel), which some terminals keep beyond a change of screen: leaving
  // clears them first.
  void images_drawn() { images_drawn_ = true; }
  // The picture placed images the terminal keeps apart from its text (kitty's): leaving sends
  // `removal`, which deletes them, first.
  void images_placed(std::string removal) { image_removal_ = std::move(removal); }
  // Back to the shell's screen: colours, its palette, cursor, wrap, the normal screen, the title
  // it had. `clear_screen` then clears it as a switch to text mode clears the PC's screen.
  // `at_once` (a stop, an end) gives up the picture the terminal is behind with, so that the
  // screen is given back even by a terminal that stopped reading; else all of it goes first.
  void leave_graphics(bool clear_screen, bool at_once);

  // The title of the terminal's window while the graphics screen is shown, and again whenever
  // it is shown anew; the terminal's own title comes back when it is left.
  void set_title(std::string_view title);

  // The terminal's size in cells, and the shape of a cell from the window's size in pixels when
  // the terminal reports it (1:2 when it does not).
  bool size(int& columns, int& rows, CellShape& shape) const;
  // The window's size in pixels as the kernel has it from the terminal (0 x 0 when it has none).
  void window_pixels(int& width_px, int& height_px) const;
  // Writes what the terminal takes at once, and keeps the rest for flush. False when the
  // terminal can no longer be written: it went away (a hang-up, pc/terminal_hangup.h), or failed.
  bool write(std::string_view bytes);

  // Whether bytes wait for the terminal to take them.
  bool behind() const { return sent_ < waiting_.size(); }
  // Passes on as much of what waits as the terminal takes at once.
  void flush();

 private:
  void write_title();

  int output_fd_;
  bool owned_fd_ = false;  // opened here, without waiting on writes
  bool in_graphics_ = false;
  bool palette_changed_ = false;
  bool images_drawn_ = false;
  std::string image_removal_;
  bool gone_ = false;  // the terminal cannot be written any more
  std::string title_;
  std::string waiting_;  // bytes from sent_ on wait for the terminal
  std::size_t sent_ = 0;
};

}  // namespace host
