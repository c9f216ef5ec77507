#include "host/signals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/resource_unavailable.h"

namespace host {
namespace {

constexpr int taken_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};

}  // namespace

HostSignals::HostSignals() {
  // A closed pipe or terminal shows up as a failed write, not as a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  // Blocked in every thread, so each one waits in the signal file descriptor. A signal the
  // process inherited as ignored (a job started with `nohup`, or in the background by a shell
  // without job control) stays ignored: a blocked signal would be queued even so, so it is left
  // out. SIGTTIN and SIGTTOU stay as they are: a background job that reads or sets the terminal
  // is stopped by the kernel.
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : taken_signals) {
    struct sigaction inherited {};
    sigaction(signal_number, nullptr, &inherited);
    if (inherited.sa_handler != SIG_IGN) sigaddset(&set, signal_number);
  }
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &set, &before);
  fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd_ < 0) {
    const int error = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);  // the signals act as they did
    throw ResourceUnavailable("cannot create the signal descriptor", error);
  }
}

HostSignals::~HostSignals() {
  if (fd_ >= 0) ::close(fd_);
}

int HostSignals::take() {
  signalfd_siginfo info{};
  if (::read(fd_, &info, sizeof info) != sizeof info) return 0;
  return static_cast<int>(info.ssi_signo);
}

bool ends_the_run(int signal_number) {
  return signal_number == SIGINT || signal_number == SIGQUIT || signal_number == SIGTERM ||
         signal_number == SIGHUP;
}

bool stop_job(int signal_number) {
  struct sigaction current {};
  sigaction(signal_number, nullptr, &current);
  if (current.sa_handler == SIG_IGN) return false;  // whoever started the process wants no stop
  // Sent to this thread and let through here alone, the signal takes its default action, which
  // stops every thread of the process; the call that lets it through returns once SIGCONT has
  // continued the process. The other threads keep it blocked throughout.
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal_number);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &one, &before);
  pthread_kill(pthread_self(), signal_number);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return true;
}

}  // namespace host
