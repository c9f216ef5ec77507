#include "host/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "host/terminal/terminal_palette.h"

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
// How long a write waits for the terminal to take more before it tries again.
constexpr int room_wait_ms = 20;

}  // namespace

TerminalSession::TerminalSession(int output_fd) : output_fd_(output_fd) {
  // A description of the terminal of its own, whose writes never wait: the shell shares the one
  // of standard output, so that one is left as it is.
  if (const char* name = ttyname(output_fd)) {
    const int own = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (own >= 0) {
      output_fd_ = own;
      owned_fd_ = true;
    }
  }
}

TerminalSession::~TerminalSession() {
  if (in_graphics_) leave_graphics(false);
  if (owned_fd_) ::close(output_fd_);
}

void TerminalSession::enter_graphics() {
  if (in_graphics_) return;
  write(enter_sequence);
  in_graphics_ = true;
  if (!title_.empty()) write_title();
}

void TerminalSession::leave_graphics(bool clear_screen) {
  if (in_graphics_) {
    if (palette_changed_) write(TerminalPalette::restore_sequence());
    palette_changed_ = false;
    write(leave_sequence);
    in_graphics_ = false;
  }
  if (clear_screen) write(clear_sequence);
}

void TerminalSession::set_title(std::string_view title) {
  title_ = title;
  if (in_graphics_) write_title();
}

// OSC 2, ended by BEL, which every terminal that knows titles accepts.
void TerminalSession::write_title() const {
  std::string sequence = "\x1b]2;";
  for (const char c : title_) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) sequence.push_back(c);
  }
  sequence.push_back('\a');
  write(sequence);
}

bool TerminalSession::size(int& columns, int& rows, CellShape& shape) const {
  winsize ws{};
  if (ioctl(output_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  shape = cell_shape_from_window(ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel);
  return true;
}

// A terminal that is behind is waited for, and looked at again every so often: a signal key
// (Ctrl-C, Ctrl-Z) flushes a pseudo-terminal's output as it signals, and the kernel may then never
// wake a writer that waits for room, which would hold the run for good with the signal unserved.
bool TerminalSession::write(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t n = ::write(output_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd room{output_fd_, POLLOUT, 0};
      poll(&room, 1, room_wait_ms);
    } else if (!(n < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

}  // namespace host
