#include "host/terminal/cell_renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/widen.h"

namespace host {
namespace {

constexpr std::uint64_t never_drawn = ~std::uint64_t{0};

std::uint32_t rgb_of(const pc::Rgb6& c) {
  return std::uint32_t{widen_6_to_8(c.red)} << 16 | std::uint32_t{widen_6_to_8(c.green)} << 8 |
         widen_6_to_8(c.blue);
}

void append_number(std::string& out, unsigned value) {
  char digits[4];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

// The xterm 256-colour palette: a 6 x 6 x 6 cube from 16, a grey ramp from 232.
int nearest_256(std::uint32_t rgb) {
  static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  const int channel[3] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
  auto nearest_level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(levels[i] - v) < std::abs(levels[best] - v)) best = i;
    return best;
  };
  const int r = nearest_level(channel[0]), g = nearest_level(channel[1]),
            b = nearest_level(channel[2]);
  auto distance = [&](int cr, int cg, int cb) {
    return (cr - channel[0]) * (cr - channel[0]) + (cg - channel[1]) * (cg - channel[1]) +
           (cb - channel[2]) * (cb - channel[2]);
  };
  const int cube = distance(levels[r], levels[g], levels[b]);
  const int mean = (channel[0] + channel[1] + channel[2]) / 3;
  const int grey_step = std::clamp((mean - 8 + 5) / 10, 0, 23);
  const int grey = 8 + 10 * grey_step;
  return distance(grey, grey, grey) < cube ? 232 + grey_step : 16 + 36 * r + 6 * g + b;
}

}  // namespace

CellLayout fit_picture(int terminal_columns, int terminal_rows) {
  CellLayout layout;
  layout.terminal_columns = terminal_columns;
  layout.terminal_rows = terminal_rows;
  if (terminal_columns < min_terminal_columns || terminal_rows < min_terminal_rows) {
    layout.too_small = true;
    return layout;
  }
  // A cell is about twice as tall as wide, so a 4:3 picture of w cells is 3w/8 cells tall.
  layout.rows = std::min(terminal_rows, terminal_columns * 3 / 8);
  layout.columns = std::min(terminal_columns, (layout.rows * 8 + 1) / 3);
  layout.left = (terminal_columns - layout.columns) / 2;
  layout.top = (terminal_rows - layout.rows) / 2;
  return layout;
}

ColourDepth colour_depth_from_environment() {
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm && (std::strstr(colorterm, "truecolor") || std::strstr(colorterm, "24bit")))
    return ColourDepth::truecolor;
  return ColourDepth::cube256;
}

void CellRenderer::resize(int terminal_columns, int terminal_rows) {
  layout_ = fit_picture(terminal_columns, terminal_rows);
  source_column_.assign(layout_.columns, 0);
  source_row_.assign(layout_.rows * 2, 0);
  // Each cell samples the pixel under its centre.
  for (int c = 0; c < layout_.columns; ++c)
    source_column_[c] = (2 * c + 1) * pc::screen_width / (2 * layout_.columns);
  for (int r = 0; r < layout_.rows * 2; ++r)
    source_row_[r] = (2 * r + 1) * pc::screen_height / (4 * layout_.rows);
  drawn_.assign(std::size_t(layout_.columns) * layout_.rows, never_drawn);
  full_redraw_ = true;
}

void CellRenderer::append_colour(std::string& out, bool foreground, std::uint32_t rgb) {
  out += foreground ? "\x1b[38;" : "\x1b[48;";
  if (depth_ == ColourDepth::truecolor) {
    out += "2;";
    append_number(out, rgb >> 16 & 0xFF);
    out.push_back(';');
    append_number(out, rgb >> 8 & 0xFF);
    out.push_back(';');
    append_number(out, rgb & 0xFF);
  } else {
    out += "5;";
    append_number(out, static_cast<unsigned>(nearest_256(rgb)));
  }
  out.push_back('m');
}

void CellRenderer::render(const pc::Frame& frame, std::string& out) {
  if (full_redraw_) {
    out += "\x1b[0m\x1b[2J";
    if (layout_.too_small) {
      out += "\x1b[H";
      out += "Terminal too small for the picture (needs 20 x 10)";
    }
    full_redraw_ = false;
  }
  if (layout_.too_small) return;

  std::uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = rgb_of(frame.palette[i]);

  // The terminal's current colours, as far as this frame has set them.
  std::uint32_t foreground = ~0u, background = ~0u;
  for (int r = 0; r < layout_.rows; ++r) {
    const std::uint8_t* upper_row =
        &frame.pixels[std::size_t(source_row_[2 * r]) * pc::screen_width];
    const std::uint8_t* lower_row =
        &frame.pixels[std::size_t(source_row_[2 * r + 1]) * pc::screen_width];
    std::uint64_t* drawn = &drawn_[std::size_t(r) * layout_.columns];
    bool cursor_here = false;  // the cursor stands on this cell after the last one written
    for (int c = 0; c < layout_.columns; ++c) {
      const std::uint32_t upper = colours[upper_row[source_column_[c]]];
      const std::uint32_t lower = colours[lower_row[source_column_[c]]];
      const std::uint64_t cell = std::uint64_t{upper} << 32 | lower;
      if (drawn[c] == cell) {
        cursor_here = false;
        continue;
      }
      drawn[c] = cell;
      if (!cursor_here) {
        out += "\x1b[";
        append_number(out, static_cast<unsigned>(layout_.top + r + 1));
        out.push_back(';');
        append_number(out, static_cast<unsigned>(layout_.left + c + 1));
        out.push_back('H');
      }
      if (upper == lower) {
        // A blank in the background colour: one colour to set instead of two.
        if (background != lower) append_colour(out, false, background = lower);
        out.push_back(' ');
      } else {
        if (foreground != upper) append_colour(out, true, foreground = upper);
        if (background != lower) append_colour(out, false, background = lower);
        out += "\xe2\x96\x80";  // U+2580 UPPER HALF BLOCK
      }
      cursor_here = true;
    }
  }
}

}  // namespace host
