#include "host/terminal/terminal_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "host/terminal/key_decoder.h"
#include "pc/crt_timing.h"

namespace host {
namespace {

// The program reaches a retrace and publishes its frame within microseconds of the retrace's
// start; drawing this much later shows that frame, not the one before.
constexpr pc::Nanos draw_delay = 2'000'000;

int open_key_input() {
  if (isatty(STDIN_FILENO)) return -1;
  return ::open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(pc::Machine& machine, HostSignals& signals)
    : machine_(machine),
      signals_(signals),
      owned_input_fd_(open_key_input()),
      session_(STDOUT_FILENO, owned_input_fd_ >= 0 ? owned_input_fd_ : STDIN_FILENO),
      renderer_(colour_depth_from_environment()) {}

TerminalFrontEnd::~TerminalFrontEnd() {
  session_.leave_graphics(false);
  if (owned_input_fd_ >= 0) ::close(owned_input_fd_);
}

int TerminalFrontEnd::run(ProgramThread& program) {
  pc::Nanos next_draw = 0;
  while (!program.finished()) {
    const bool graphics = session_.in_graphics();
    pollfd fds[4] = {{signals_.fd(), POLLIN, 0},
                     {handshake_.wake_fd(), POLLIN, 0},
                     {program.done_fd(), POLLIN, 0},
                     {graphics ? session_.input_fd() : -1, POLLIN, 0}};
    int timeout_ms = -1;
    if (graphics) {
      const pc::Nanos wait = next_draw - machine_.clock().now();
      timeout_ms = static_cast<int>(std::max<pc::Nanos>(0, (wait + 999'999) / 1'000'000));
    }
    if (poll(fds, 4, timeout_ms) < 0) continue;

    if (fds[0].revents & POLLIN) {
      const int signal_number = signals_.take();
      if (signal_number == SIGWINCH) {
        refit();
      } else if (signal_number != 0) {
        end_by_signal(signal_number);
      }
    }
    if (fds[1].revents & POLLIN) {
      if (const auto mode = handshake_.pending()) {
        apply_mode(*mode);
        handshake_.served();
      }
    }
    if (fds[3].revents & (POLLIN | POLLHUP)) read_keys();
    if (session_.in_graphics()) {
      const pc::Nanos now = machine_.clock().now();
      if (now >= next_draw) {
        draw();
        // At most one picture a frame: the next one after the next retrace begins.
        next_draw = pc::crt::retrace_start(pc::crt::retrace_index(now) + 1) + draw_delay;
      }
    }
  }
  handshake_.close();
  session_.leave_graphics(false);
  return program.join();
}

void TerminalFrontEnd::apply_mode(pc::VideoMode mode) {
  if (mode == pc::VideoMode::graphics_320x200) {
    session_.enter_graphics();
    refit();
  } else {
    // Text mode 3: the terminal as it was, cleared, as the BIOS clears the text screen.
    session_.leave_graphics(true);
  }
}

void TerminalFrontEnd::refit() {
  int columns = 80, rows = 24;
  session_.size(columns, rows);
  renderer_.resize(columns, rows);
  if (session_.in_graphics()) draw();
}

void TerminalFrontEnd::draw() {
  machine_.latest_frame(*frame_);
  output_.clear();
  renderer_.render(*frame_, output_);
  if (!output_.empty()) session_.write(output_);
}

void TerminalFrontEnd::read_keys() {
  char bytes[256];
  const ssize_t n = ::read(session_.input_fd(), bytes, sizeof bytes);
  if (n <= 0) return;
  for (const pc::Keystroke key : decode_terminal_keys(bytes, static_cast<std::size_t>(n)))
    machine_.keyboard().press(key);
}

void TerminalFrontEnd::end_by_signal(int signal_number) {
  if (session_.in_graphics()) {
    session_.leave_graphics(false);
  } else {
    session_.write("\n");  // off the prompt's line
  }
  std::_Exit(exit_status_for_signal(signal_number));
}

}  // namespace host
