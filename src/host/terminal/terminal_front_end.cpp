#include "host/terminal/terminal_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_capabilities.h"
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

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::open(std::string& why) {
  if (!isatty(STDOUT_FILENO)) {
    why = "standard output is not a terminal and there is no other display to show the picture on";
    return nullptr;
  }
  if (auto reason = terminal_cannot_show_picture()) {
    why = std::move(*reason);
    return nullptr;
  }
  return std::unique_ptr<TerminalFrontEnd>(new TerminalFrontEnd(open_key_input()));
}

TerminalFrontEnd::TerminalFrontEnd(int owned_input_fd)
    : owned_input_fd_(owned_input_fd),
      session_(STDOUT_FILENO, owned_input_fd_ >= 0 ? owned_input_fd_ : STDIN_FILENO),
      renderer_(colour_depth_from_environment(), cell_glyphs_for_locale()) {}

TerminalFrontEnd::~TerminalFrontEnd() {
  session_.leave_graphics(false);
  if (owned_input_fd_ >= 0) ::close(owned_input_fd_);
}

void TerminalFrontEnd::enter_graphics() {
  session_.enter_graphics();
  columns_ = rows_ = 0;  // fitted anew at the first present
}

void TerminalFrontEnd::leave_graphics(Handover why) {
  // Text mode 3: the terminal as it was, cleared, as the BIOS clears the text screen.
  session_.leave_graphics(why == Handover::text_mode);
}

void TerminalFrontEnd::present(const pc::Frame& frame) {
  int columns = 80, rows = 24;
  CellShape shape;
  session_.size(columns, rows, shape);
  if (columns != columns_ || rows != rows_ || shape.height_per_width != shape_.height_per_width) {
    columns_ = columns;
    rows_ = rows;
    shape_ = shape;
    renderer_.resize(columns, rows, shape);
  }
  output_.clear();
  renderer_.render(frame, output_);
  if (!output_.empty()) session_.write(output_);
}

// At most one picture a frame: the next one after the next retrace begins.
pc::Nanos TerminalFrontEnd::next_frame_due(pc::Nanos now) {
  return pc::crt::retrace_start(pc::crt::retrace_index(now) + 1) + draw_delay;
}

void TerminalFrontEnd::take_keys(const KeySink& keys) {
  pollfd ready{session_.input_fd(), POLLIN, 0};
  if (poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN)) return;
  char bytes[256];
  const ssize_t n = ::read(session_.input_fd(), bytes, sizeof bytes);
  if (n <= 0) return;
  for (const pc::Keystroke key : decode_terminal_keys(bytes, static_cast<std::size_t>(n)))
    keys(key);
}

}  // namespace host
