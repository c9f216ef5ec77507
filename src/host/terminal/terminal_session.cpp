#include "host/terminal/terminal_session.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace host {
namespace {

constexpr std::string_view enter_sequence =
    "\x1b[?1049h"  // the alternate screen: the shell's screen stays untouched beneath
    "\x1b[?25l"    // no cursor
    "\x1b[?7l"     // no wrap at the right margin
    "\x1b[0m\x1b[2J";
constexpr std::string_view leave_sequence = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr std::string_view clear_sequence = "\x1b[H\x1b[2J";

}  // namespace

TerminalSession::TerminalSession(int output_fd, int input_fd)
    : output_fd_(output_fd), input_fd_(input_fd) {}

TerminalSession::~TerminalSession() {
  if (in_graphics_) leave_graphics(false);
}

void TerminalSession::enter_graphics() {
  if (in_graphics_) return;
  termios modes{};
  if (input_fd_ >= 0 && tcgetattr(input_fd_, &modes) == 0) {
    saved_modes_ = modes;
    // Keys one at a time, unechoed; Ctrl-C still interrupts.
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    // Output as it is: the frames hold no line breaks to translate, and skipping the output
    // processing halves the kernel's share of writing them.
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(input_fd_, TCSANOW, &modes);
  }
  write(enter_sequence);
  in_graphics_ = true;
}

void TerminalSession::leave_graphics(bool clear_screen) {
  if (in_graphics_) {
    write(leave_sequence);
    if (saved_modes_) tcsetattr(input_fd_, TCSANOW, &*saved_modes_);
    saved_modes_.reset();
    in_graphics_ = false;
  }
  if (clear_screen) write(clear_sequence);
}

bool TerminalSession::size(int& columns, int& rows) const {
  winsize ws{};
  if (ioctl(output_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

bool TerminalSession::size(int& columns, int& rows, CellShape& shape) const {
  winsize ws{};
  if (ioctl(output_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  shape = cell_shape_from_window(ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel);
  return true;
}

bool TerminalSession::write(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t n = ::write(output_fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace host
