#include "host/capture/signal_ending.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "host/resource_unavailable.h"

namespace host {

SignalEnding::SignalEnding(std::function<void()> clean_up)
    : wake_fd_(::eventfd(0, EFD_CLOEXEC)), clean_up_(std::move(clean_up)) {
  try {
    watcher_ = std::thread([this] { watch(); });
  } catch (const std::system_error& failure) {
    if (wake_fd_ >= 0) ::close(wake_fd_);
    throw ResourceUnavailable("cannot start the signal watcher's thread", failure.code().value());
  }
}

SignalEnding::~SignalEnding() {
  const std::uint64_t one = 1;
  if (wake_fd_ >= 0 && ::write(wake_fd_, &one, sizeof one) == sizeof one) {
    watcher_.join();
    ::close(wake_fd_);
  } else {
    watcher_.detach();  // it cannot be woken; it ends with the process
  }
}

void SignalEnding::watch() {
  for (;;) {
    pollfd fds[2] = {{signals_.fd(), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    const int signal_number = signals_.take();
    if (signal_number == SIGTSTP) stop_job(signal_number);  // Ctrl-Z: stopped, then continued
    if (!ends_the_run(signal_number)) continue;
    mutex_.lock();  // held to the end: nothing else runs under hold() any more
    clean_up_();
    std::_Exit(exit_status_for_signal(signal_number));
  }
}

}  // namespace host
