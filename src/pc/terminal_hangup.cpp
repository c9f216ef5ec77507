#include "pc/terminal_hangup.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>

namespace pc {

bool terminal_hung_up(int fd) {
  // A terminal whose other side is closed, or whose line was hung up, polls as hung up for good;
  // isatty says no more of one that was hung up, whose every request fails.
  pollfd state{fd, POLLIN, 0};
  return poll(&state, 1, 0) == 1 && (state.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void signal_hang_up() {
  ::kill(::getpid(), SIGHUP);
}

bool hang_up_ends_the_process() {
  struct sigaction current {};
  sigaction(SIGHUP, nullptr, &current);
  return current.sa_handler != SIG_IGN;
}

}  // namespace pc
