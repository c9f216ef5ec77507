#include "pc/console_device.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pc/terminal_hangup.h"

namespace pc {
namespace {

// Whether a whole line waits at a terminal that edits and echoes lines: it was typed, and
// echoed, before the read that takes it began.
bool line_typed_ahead() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return false;
  if ((modes.c_lflag & (ICANON | ECHO)) != (ICANON | ECHO)) return false;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) == 1 && (input.revents & POLLIN);
}

// The terminal of `fd` failed a read or a write because it went away: the process is told of
// the hang-up. A read then waits for the end that follows, so the program reads no end of input
// into a refusal; unless the hang-up is ignored, and then the input has ended.
void on_terminal_gone(int fd, bool reading) {
  if (!terminal_hung_up(fd)) return;
  signal_hang_up();
  if (!reading || !hang_up_ends_the_process()) return;
  for (;;) pause();
}

}  // namespace

std::size_t HostConsole::read(char* buffer, std::size_t size) {
  // At a terminal the line is echoed as it is typed, and the Enter that ends it ends the line.
  const bool echoed = isatty(STDIN_FILENO) == 1;
  // DOS echoes a line where it reads it, after the prompt. A line typed ahead of the prompt was
  // echoed by the terminal before it, and the prompt's line stands open: the line is shown again
  // after the prompt, as line editors show what was typed ahead.
  const bool show_again = echoed && line_open_ && isatty(STDOUT_FILENO) == 1 && line_typed_ahead();
  if (echoed) reading_ = true;
  ssize_t n;
  do {
    n = ::read(STDIN_FILENO, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (echoed && n <= 0) on_terminal_gone(STDIN_FILENO, /*reading=*/true);
  if (show_again && n > 0) {
    write(1, buffer, static_cast<std::size_t>(n));
  } else if (echoed && n > 0) {
    line_open_ = buffer[n - 1] != '\n';
  }
  reading_ = false;
  return n > 0 ? static_cast<std::size_t>(n) : 0;  // a failing stream reads as its end
}

std::size_t HostConsole::write(int handle, const char* bytes, std::size_t size) {
  const int fd = handle == 2 ? STDERR_FILENO : STDOUT_FILENO;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0 && errno == EIO) on_terminal_gone(fd, /*reading=*/false);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (done > 0 && isatty(fd) == 1) line_open_ = bytes[done - 1] != '\n';
  return done;
}

bool HostConsole::is_character_device(int handle) const {
  return isatty(handle) == 1;
}

bool HostConsole::at_line_start() const {
  return !line_open_ && !reading_;
}

std::size_t ScriptedConsole::read(char* buffer, std::size_t size) {
  ++reads_;
  const std::size_t left = input_.size() - input_pos_;
  if (left == 0 || size == 0) return 0;
  const std::size_t line_end = input_.find('\n', input_pos_);
  std::size_t n = line_end == std::string::npos ? left : line_end + 1 - input_pos_;
  n = std::min(n, size);
  std::copy_n(input_.data() + input_pos_, n, buffer);
  input_pos_ += n;
  return n;
}

std::size_t ScriptedConsole::write(int handle, const char* bytes, std::size_t size) {
  if (handle == 2) {
    errors_.append(bytes, size);
  } else {
    output_.append(bytes, size);
    ++output_writes_;
  }
  return size;
}

bool ScriptedConsole::is_character_device(int handle) const {
  return handle == 0 ? input_is_terminal_ : output_is_terminal_;
}

}  // namespace pc
