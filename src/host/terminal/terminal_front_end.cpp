#include "host/terminal/terminal_front_end.h"

#include <unistd.h>

#include "host/display_title.h"
#include "host/terminal/terminal_capabilities.h"
#include "host/terminal/terminal_query.h"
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
      renderer_(colour_depth_from_environment(), cell_glyphs_for_locale()),
      cell_depth_(renderer_.depth()),
      setting_(terminal_graphics_from_environment()),
      multiplexer_(multiplexer_from_environment()) {}

TerminalFrontEnd::~TerminalFrontEnd() {
  session_.leave_graphics(false, true);
  keys_.give_back();
}

bool TerminalFrontEnd::enter_graphics() {
  // The modes first: a job in the background must not draw, and is told so here.
  if (!keys_.take(/*raw_output=*/true)) return false;
  session_.enter_graphics();
  choose_graphics();
  columns_ = rows_ = 0;  // fitted anew at the first present: the whole picture
  return true;
}

// Asked every time: after a stop the job may be continued in another terminal (tmux attached
// elsewhere), and a forced way is kept however the terminal answers.
void TerminalFrontEnd::choose_graphics() {
  replies_ = {};
  if (keys_.fd() >= 0 && !setting_.forced) {
    std::string typed;
    replies_ = ask_terminal(
        keys_.fd(), multiplexer_, [this](std::string_view bytes) { session_.write(bytes); }, typed);
    keys_.put_back(std::move(typed));
  }
  int columns = 80, rows = 24, cell_width = 0, cell_height = 0;
  CellShape shape;
  session_.size(columns, rows, shape);
  replies_.cell_size(columns, rows, cell_width, cell_height);
  if (cell_width == 0) {
    session_.window_pixels(cell_width, cell_height);
    cell_width = cell_width >= columns ? cell_width / columns : 0;
  }
  graphics_ = setting_.forced ? *setting_.forced
                              : choose_terminal_graphics(replies_, multiplexer_, cell_width > 0);
  kitty_placed_ = false;
  if (graphics_ == TerminalGraphics::kitty) {
    kitty_.forget();
    KittyTransport transport = KittyTransport::compressed;
    if (keys_.fd() >= 0) {
      std::string typed;
      transport = kitty_.ask_transport(
          keys_.fd(), [this](std::string_view bytes) { session_.write(bytes); }, typed);
      keys_.put_back(std::move(typed));
    }
    kitty_.set_transport(transport);
  }
  sixel_shown_ = false;
  renderer_.set_depth(graphics_ == TerminalGraphics::palette ? ColourDepth::indexed : cell_depth_);
  palette_.forget();
  entries_.forget();
}

void TerminalFrontEnd::leave_graphics(Handover why) {
  // Text mode 3: the terminal as it was, cleared, as the BIOS clears the text screen, after the
  // last picture. At a stop or an end, the picture the terminal is behind with would only hold
  // up what gives it back, and is given up.
  session_.leave_graphics(why == Handover::text_mode, why != Handover::text_mode);
  keys_.give_back();
  kitty_.forget();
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
  const bool resized =
      columns != columns_ || rows != rows_ || shape.height_per_width != shape_.height_per_width;
  if (resized) {
    columns_ = columns;
    rows_ = rows;
    shape_ = shape;
    renderer_.resize(columns, rows, shape);
  }
  output_.clear();
  if (graphics_ == TerminalGraphics::sixel) {
    present_sixel(frame, resized);
    if (!output_.empty()) session_.write(output_);
    return;
  }
  if (graphics_ == TerminalGraphics::kitty) {
    present_kitty(frame, resized);
    if (!output_.empty()) session_.write(output_);
    return;
  }
  if (graphics_ == TerminalGraphics::palette && !renderer_.layout().too_small) {
    if (entries_.take(frame.pixels)) {
      renderer_.set_palette_entries(entries_.entries());
      palette_.update(frame.colours, entries_, output_);
      session_.palette_changed();
    } else {
      // More pixel values than the terminal's palette has entries besides its ANSI colours:
      // cells in the DAC's colours, as for a terminal without a palette.
      graphics_ = TerminalGraphics::cells;
      renderer_.set_depth(cell_depth_);
    }
  }
  renderer_.render(frame, output_);
  if (!output_.empty()) session_.write(output_);
}

void TerminalFrontEnd::cell_pixels(int& width_px, int& height_px) const {
  replies_.cell_size(columns_, rows_, width_px, height_px);
  if (width_px > 0) return;
  // The kernel's window size may count a border around the cells (xterm's): whole cells within.
  session_.window_pixels(width_px, height_px);
  width_px = columns_ > 0 ? width_px / columns_ : 0;
  height_px = rows_ > 0 ? height_px / rows_ : 0;
  if (width_px <= 0 || height_px <= 0) {
    width_px = 8;  // nothing reported (a forced sixel): a common font's cell
    height_px = 16;
  }
}

void TerminalFrontEnd::present_sixel(const pc::Frame& frame, bool resized) {
  if (resized) {
    int cell_width = 0, cell_height = 0;
    cell_pixels(cell_width, cell_height);
    const int max_width = replies_.sixel_max_width_px > 0 ? replies_.sixel_max_width_px : 4096;
    const int max_height = replies_.sixel_max_height_px > 0 ? replies_.sixel_max_height_px : 4096;
    sixel_layout_ =
        fit_sixel_picture(columns_, rows_, cell_width, cell_height, max_width, max_height);
    sixel_shown_ = false;
  }
  // A terminal too small: the cells' message, drawn by the cell renderer.
  if (renderer_.layout().too_small || sixel_layout_.width_px == 0) {
    renderer_.render(frame, output_);
    return;
  }
  if (sixel_shown_ && frame.pixels_generation != ~std::uint64_t{0} &&
      frame.pixels_generation == sixel_generation_ && frame.colours == sixel_colours_)
    return;
  if (!sixel_shown_) output_ += "\x1b[0m\x1b[2J";
  sixel_shown_ = true;
  sixel_generation_ = frame.pixels_generation;
  sixel_colours_ = frame.colours;
  output_ += "\x1b[" + std::to_string(sixel_layout_.top_row + 1) + ";" +
             std::to_string(sixel_layout_.left_column + 1) + "H";
  encode_sixel(frame, sixel_layout_, output_,
               replies_.colour_registers > 0 ? replies_.colour_registers : 256);
  session_.images_drawn();
}

void TerminalFrontEnd::present_kitty(const pc::Frame& frame, bool resized) {
  if (resized) {
    int cell_width = 0, cell_height = 0;
    cell_pixels(cell_width, cell_height);
    kitty_.resize(columns_, rows_, cell_width, cell_height);
  }
  // A terminal too small: the cells' message, drawn by the cell renderer.
  if (kitty_.layout().too_small || renderer_.layout().too_small) {
    renderer_.render(frame, output_);
    return;
  }
  // The session is told once, when the image is first there, what removes it.
  if (kitty_.update(frame, output_) && !kitty_placed_) {
    session_.images_placed(kitty_.removal());
    kitty_placed_ = true;
  }
}

// At most one picture a frame: the next one after the next retrace begins. tmux repaints every
// cell of the pane to its own terminal at each change of the pane's palette: there the palette
// goes every fourth retrace, the whole of what changed meanwhile, which keeps tmux's share of a
// core under a third of what cells cost it, and the outer terminal's bytes as low as cells'.
pc::Nanos TerminalFrontEnd::next_frame_due(pc::Nanos now) {
  // A sixel image goes at most every fourth retrace too, and only when the terminal took the
  // last: images are skipped rather than the terminal falling behind the palette's turns.
  const int retraces =
      graphics_ == TerminalGraphics::sixel ||
              (graphics_ == TerminalGraphics::palette && multiplexer_ == Multiplexer::tmux)
          ? 4
          : 1;
  return pc::crt::retrace_start(pc::crt::retrace_index(now) + retraces) + draw_delay;
}

}  // namespace host
