#include "host/terminal/terminal_keys.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "host/end_of_run.h"
#include "host/resource_unavailable.h"
#include "host/terminal/key_decoder.h"
#include "pc/terminal_hangup.h"

namespace host {
namespace {

// The one keyboard of the process, for the ends of it that reach no object.
TerminalKeys* process_keys = nullptr;

int open_terminal(const char* path) {
  return ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

TerminalKeys::TerminalKeys() {
  if (isatty(STDIN_FILENO)) {
    fd_ = STDIN_FILENO;
  } else if ((fd_ = open_terminal("/dev/tty")) >= 0) {
    opened_ = true;
  } else if (errno == EMFILE || errno == ENFILE || errno == ENOMEM) {
    throw ResourceUnavailable("cannot open the terminal for keys", errno);
  } else if (const char* name = isatty(STDOUT_FILENO) ? ttyname(STDOUT_FILENO) : nullptr) {
    fd_ = open_terminal(name);
    opened_ = fd_ >= 0;
  }
  if (fd_ < 0) return;
  controlling_ = tcgetsid(fd_) == getsid(0);
  process_keys = this;
  set_terminal_release(&TerminalKeys::give_back_at_end);
}

TerminalKeys::~TerminalKeys() {
  give_back();
  if (process_keys == this) {
    process_keys = nullptr;
    set_terminal_release(nullptr);
  }
  if (opened_) ::close(fd_);
}

bool TerminalKeys::in_background() const {
  return controlling_ && tcgetpgrp(fd_) != getpgrp();
}

bool TerminalKeys::take(bool raw_output) {
  if (fd_ < 0 || taken()) return true;
  if (in_background()) return false;
  termios modes{};
  if (tcgetattr(fd_, &modes) != 0) return true;  // not a terminal after all: nothing to take
  saved_modes_ = modes;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  // Ctrl-C, Ctrl-\ and Ctrl-Z still signal this job. A terminal that is not the controlling one
  // would signal whatever job it has in the foreground instead: there they are keys like others.
  if (!controlling_) modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  if (raw_output) modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // A read never waits: what poll saw may be gone by the time of the read. Ctrl-Z flushes the
  // terminal's input as it signals, and a poll meanwhile may see a byte that is no longer there.
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &modes);
  return true;
}

void TerminalKeys::give_back() {
  if (!saved_modes_) return;
  // In the background the job in the foreground has set the modes it wants; they stand.
  if (!in_background()) tcsetattr(fd_, TCSANOW, &*saved_modes_);
  saved_modes_.reset();
}

// A sequence cut at the end of what was read (a terminal's late answer, a key's sequence over a
// slow link) waits for the rest until the next read; if nothing more came by then, it is decoded
// as it stands (a lone ESC is the Esc key).
void TerminalKeys::read(FrontEndEvents& events) {
  if (!taken() || hung_up_) return;
  std::string bytes = std::exchange(typed_, {});
  const std::size_t held = bytes.size();
  pollfd ready{fd_, POLLIN, 0};
  // A terminal that went away polls as hung up, and readable for good, though it gives nothing.
  bool gone = false;
  if (poll(&ready, 1, 0) > 0) {
    gone = (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (ready.revents & POLLIN) {
      char chunk[256];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n > 0) {
        bytes.append(chunk, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EIO) {
        gone = gone || pc::terminal_hung_up(fd_);
      }
    }
  }
  std::size_t whole = bytes.size();
  if (bytes.size() > held) whole = unfinished_sequence_start(bytes.data(), bytes.size());
  typed_ = bytes.substr(whole);
  for (const pc::Keystroke key : decode_terminal_keys(bytes.data(), whole)) events.key(key);
  if (gone) hang_up();
}

// The terminal went away: no key comes from it any more, and the process is told of the hang-up,
// which ends the run.
void TerminalKeys::hang_up() {
  hung_up_ = true;
  pc::signal_hang_up();
}

void TerminalKeys::give_back_at_end() {
  if (!process_keys) return;
  process_keys->give_back();
  if (!process_keys->in_background()) tcflush(process_keys->fd_, TCIFLUSH);
}

}  // namespace host
