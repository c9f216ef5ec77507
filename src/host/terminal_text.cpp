#include "host/terminal_text.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host {
namespace {

// A description of standard output's terminal of its own, whose writes never wait (the shell
// shares the one of standard output); -1 when it cannot be opened, as a terminal of another
// user's after `su`.
int open_without_waits() {
  const char* name = ttyname(STDOUT_FILENO);
  return name ? ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
}

}  // namespace

void TerminalText::write(std::string_view bytes) {
  if (!isatty(STDOUT_FILENO)) return;
  waiting_.append(bytes);
  flush();
}

void TerminalText::flush() {
  if (waiting_.empty()) return;
  const int own = open_without_waits();
  int fd = own;
  if (fd < 0) {
    // Standard output itself, only when the terminal has room: these few bytes then go at once.
    pollfd room{STDOUT_FILENO, POLLOUT, 0};
    if (poll(&room, 1, 0) != 1 || !(room.revents & POLLOUT)) return;
    fd = STDOUT_FILENO;
  }
  while (!waiting_.empty()) {
    const ssize_t n = ::write(fd, waiting_.data(), waiting_.size());
    if (n > 0) {
      waiting_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // Gone or failing for good, nothing more to wait for; no room: the rest goes later.
      if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) waiting_.clear();
      break;
    }
  }
  if (own >= 0) ::close(own);
}

}  // namespace host
