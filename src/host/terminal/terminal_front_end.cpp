#include "host/terminal/terminal_front_end.h"

#include <unistd.h>

#include "host/display_title.h"
#include "host/terminal/terminal_capabilities.h"
#include "pc/crt_timing.h"

namespace host {
namespace {

// The program reaches a retrace and publishes its frame within microseconds of the retrace's
// start; drawing this much later shows that frame, not the one before.
constexpr pc::Nanos draw_delay = 2'000'000;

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
  return std::unique_ptr<TerminalFrontEnd>(new TerminalFrontEnd());
}

TerminalFrontEnd::TerminalFrontEnd()
    : session_(STDOUT_FILENO),
      renderer_(colour_depth_from_environment(), cell_glyphs_for_locale()) {}

TerminalFrontEnd::~TerminalFrontEnd() {
  session_.leave_graphics(false, true);
  keys_.give_back();
}

bool TerminalFrontEnd::enter_graphics() {
  // The modes first: a job in the background must not draw, and is told so here.
  if (!keys_.take(/*raw_output=*/true)) return false;
  session_.enter_graphics();
  columns_ = rows_ = 0;  // fitted anew at the first present: the whole picture
  return true;
}

void TerminalFrontEnd::leave_graphics(Handover why) {
  // Text mode 3: the terminal as it was, cleared, as the BIOS clears the text screen, after the
  // last picture. At a stop or an end, the picture the terminal is behind with would only hold
  // up what gives it back, and is given up.
  session_.leave_graphics(why == Handover::text_mode, why != Handover::text_mode);
  keys_.give_back();
}

// ASCII only: the title is shown in whatever character set the terminal's window uses.
void TerminalFrontEnd::show_title(std::string_view progress) {
  std::string title(display_title);
  if (!progress.empty()) title.append(" - ").append(progress);
  session_.set_title(title);
}

void TerminalFrontEnd::present(const pc::Frame& frame) {
  // A terminal still behind with the last picture is not given another: it gets the newest one
  // once it has caught up. So what waits for it stays within about one picture.
  session_.flush();
  if (session_.behind()) return;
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

}  // namespace host
