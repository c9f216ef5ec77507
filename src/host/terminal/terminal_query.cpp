#include "host/terminal/terminal_query.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace host {
namespace {

// Readable while a signal that ends or stops the run waits to be served: the run takes its
// signals from a descriptor of its own (host/signals.h), so they are blocked here, and a wait
// for the terminal would hold them up. This one is only polled, never read: the signal stays
// for the run to take. Only those of the signals blocked in this thread; -1 when none is, or
// the system gives no descriptor (the wait then ends by itself, as before).
class PendingSignals {
 public:
  PendingSignals() {
    sigset_t blocked, watched;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    sigemptyset(&watched);
    bool any = false;
    for (const int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) {
      if (sigismember(&blocked, signal_number) != 1) continue;
      sigaddset(&watched, signal_number);
      any = true;
    }
    if (any) fd_ = signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK);
  }
  ~PendingSignals() {
    if (fd_ >= 0) ::close(fd_);
  }
  PendingSignals(const PendingSignals&) = delete;
  PendingSignals& operator=(const PendingSignals&) = delete;

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace

std::string terminal_questions(Multiplexer multiplexer) {
  std::string questions = "\x1b]4;1;?\x1b\\";  // palette entry 1, with ST, which all terminals end
  if (multiplexer == Multiplexer::none) {
    // kitty's graphics query: a 1 x 1 image never stored, id 31; "OK" means graphics.
    questions += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  }
  questions += "\x1b[14t\x1b[16t";  // the text area's pixels, a cell's pixels
  if (multiplexer == Multiplexer::none) {
    // XTSMGRAPHICS: the colour registers and the largest sixel image the terminal shows.
    questions += "\x1b[?1;1;0S\x1b[?2;4;0S";
  }
  questions += "\x1b[c";  // DA1, answered last
  return questions;
}

TerminalReplies ask_terminal(int input_fd, Multiplexer multiplexer,
                             const std::function<void(std::string_view)>& write, std::string& keys,
                             int wait_ms) {
  using Clock = std::chrono::steady_clock;
  ReplyReader reader;
  write(terminal_questions(multiplexer));
  const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  const PendingSignals signals;
  while (!reader.replies().complete) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd ready[2] = {{input_fd, POLLIN, 0}, {signals.fd(), POLLIN, 0}};
    const int n = poll(ready, signals.fd() >= 0 ? 2 : 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n > 0 && (ready[1].revents & POLLIN)) break;  // the run has a signal to serve first
    if (n <= 0 || !(ready[0].revents & POLLIN)) {
      if (n > 0) break;  // hung up or failed: nothing more will come
      continue;
    }
    char bytes[512];
    const ssize_t got = ::read(input_fd, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) break;
    if (got == 0) {
      // Seen and gone again (a signal key flushes the input): a moment before looking again.
      poll(nullptr, 0, 1);
      continue;
    }
    reader.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
  }
  keys += reader.take_keys();
  return reader.replies();
}

}  // namespace host
