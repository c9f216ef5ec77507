#include "host/signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

namespace host {

HostSignals::HostSignals() {
  // A closed pipe or terminal shows up as a failed write, not as a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

HostSignals::~HostSignals() {
  if (fd_ >= 0) ::close(fd_);
}

int HostSignals::take() {
  signalfd_siginfo info{};
  if (::read(fd_, &info, sizeof info) != sizeof info) return 0;
  return static_cast<int>(info.ssi_signo);
}

}  // namespace host
