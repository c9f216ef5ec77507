#include "host/terminal/terminal_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "host/resource_unavailable.h"
#include "host/terminal/terminal_palette.h"
#include "pc/terminal_hangup.h"

namespace host {
namespace {

constexpr std::string_view enter_sequence =
    "\x1b[22;0t"   // the window's title kept on the terminal's stack, to be put back on leaving
    "\x1b[?1049h"  // the alternate screen: the shell's screen stays untouched beneath
    "\x1b[?25l"    // no cursor
    "\x1b[?7l"     // no wrap at the right margin
    "\x1b[0m\x1b[2J";
constexpr std::string_view leave_sequence = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l\x1b[23;0t";
constexpr std::string_view clear_sequence = "\x1b[H\x1b[2J";

}  // namespace

TerminalSession::TerminalSession(int output_fd) : output_fd_(output_fd) {
  // A description of the terminal of its own, whose writes never wait: the shell shares the one
  // of standard output, so that one is left as it is. A terminal of another user's (after `su`)
  // cannot be opened anew, and is written through standard output: there a write may wait.
  const char* name = ttyname(output_fd);
  const int own = name ? ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK) : -1;
  if (own >= 0) {
    output_fd_ = own;
    owned_fd_ = true;
  } else if (errno == EMFILE || errno == ENFILE || errno == ENOMEM) {
    throw ResourceUnavailable("cannot open the terminal for drawing", errno);
  }
}

TerminalSession::~TerminalSession() {
  if (in_graphics_) leave_graphics(false, true);
  if (owned_fd_) ::close(output_fd_);
}

void TerminalSession::enter_graphics() {
  if (in_graphics_) return;
  write(enter_sequence);
  in_graphics_ = true;
  if (!title_.empty()) write_title();
}

void TerminalSession::leave_graphics(bool clear_screen, bool at_once) {
  // What waits of the picture is of no use now; a sequence it cuts short ends at the next ESC.
  if (at_once) {
    waiting_.clear();
    sent_ = 0;
  }
  std::string sequences;
  if (in_graphics_) {
    sequences.append(image_removal_);
    image_removal_.clear();
    if (images_drawn_) sequences.append("\x1b[2J");
    if (palette_changed_) sequences.append(TerminalPalette::restore_sequence());
    images_drawn_ = palette_changed_ = false;
    sequences.append(leave_sequence);
    in_graphics_ = false;
  }
  if (clear_screen) sequences.append(clear_sequence);
  if (sequences.empty()) return;
  write(sequences);
  // A terminal full of picture it has not read takes none of it: what it holds is dropped, as
  // the kernel drops it for Ctrl-C, and the sequences go in whole. Not from a job in the
  // background, which the terminal would stop for it (SIGTTOU).
  if (!at_once || !behind()) return;
  if (tcgetsid(output_fd_) == getsid(0) && tcgetpgrp(output_fd_) != getpgrp()) return;
  if (tcflush(output_fd_, TCOFLUSH) != 0) return;
  waiting_ = sequences;
  sent_ = 0;
  flush();
}

void TerminalSession::set_title(std::string_view title) {
  title_ = title;
  if (in_graphics_) write_title();
}

// OSC 2, ended by BEL, which every terminal that knows titles accepts.
void TerminalSession::write_title() {
  std::string sequence = "\x1b]2;";
  for (const char c : title_) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) sequence.push_back(c);
  }
  sequence.push_back('\a');
  write(sequence);
}

void TerminalSession::window_pixels(int& width_px, int& height_px) const {
  winsize ws{};
  width_px = height_px = 0;
  if (ioctl(output_fd_, TIOCGWINSZ, &ws) != 0) return;
  width_px = ws.ws_xpixel;
  height_px = ws.ws_ypixel;
}

bool TerminalSession::size(int& columns, int& rows, CellShape& shape) const {
  winsize ws{};
  if (ioctl(output_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  shape = cell_shape_from_window(ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel);
  return true;
}

bool TerminalSession::write(std::string_view bytes) {
  if (gone_) return false;
  if (!behind()) {
    waiting_.clear();
    sent_ = 0;
  }
  waiting_.append(bytes);
  flush();
  return !gone_;
}

void TerminalSession::flush() {
  while (behind() && !gone_) {
    const std::string_view rest = std::string_view(waiting_).substr(sent_);
    const ssize_t n = ::write(output_fd_, rest.data(), rest.size());
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;  // the terminal is behind: the rest goes when it has room
    } else if (!(n < 0 && errno == EINTR)) {
      // Gone, or failing for good: nothing more is written, nor waited for.
      gone_ = true;
      if (pc::terminal_hung_up(output_fd_)) pc::signal_hang_up();
    }
  }
  if (gone_ || !behind()) {
    waiting_.clear();
    sent_ = 0;
  }
}

}  // namespace host
