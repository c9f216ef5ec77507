#include "host/terminal/cell_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "host/terminal/too_small_message.h"

namespace host {
namespace {

constexpr std::uint64_t never_drawn = ~std::uint64_t{0};

std::uint32_t rgb_of(const pc::Rgb8& c) {
  return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

char* put_number(char* p, unsigned value) {
  char reversed[std::numeric_limits<unsigned>::digits10 + 1];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *p++ = reversed[--n];
  return p;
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

CellShape cell_shape_from_window(int columns, int rows, int width_px, int height_px) {
  // No pixel size reported, or less than a pixel a cell: nothing to go by.
  if (columns <= 0 || rows <= 0 || width_px < columns || height_px < rows) return {};
  const double height_per_width =
      (static_cast<double>(height_px) / rows) / (static_cast<double>(width_px) / columns);
  // From square cells to cells four times as tall as wide: every font a terminal is set in.
  if (height_per_width < 0.5 || height_per_width > 4.0) return {};
  return {height_per_width};
}

CellLayout fit_picture(int terminal_columns, int terminal_rows, CellShape shape) {
  CellLayout layout;
  layout.terminal_columns = std::clamp(terminal_columns, 0, max_terminal_side);
  layout.terminal_rows = std::clamp(terminal_rows, 0, max_terminal_side);
  if (layout.terminal_columns < min_terminal_columns || layout.terminal_rows < min_terminal_rows) {
    layout.too_small = true;
    return layout;
  }
  const double aspect = std::isfinite(shape.height_per_width) && shape.height_per_width > 0
                            ? shape.height_per_width
                            : CellShape{}.height_per_width;
  const int box_columns = std::min(layout.terminal_columns, max_picture_columns);
  const int box_rows = std::min(layout.terminal_rows, max_picture_rows);
  // 4:3 in cell widths: the picture is 4/3 of its height wide, its height being rows x aspect.
  const double rows_at_full_width = box_columns * 3.0 / (4.0 * aspect);
  if (rows_at_full_width <= box_rows) {
    layout.columns = box_columns;
    layout.rows = std::clamp(static_cast<int>(std::lround(rows_at_full_width)), 1, box_rows);
  } else {
    layout.rows = box_rows;
    layout.columns =
        std::clamp(static_cast<int>(std::lround(box_rows * aspect * 4.0 / 3.0)), 1, box_columns);
  }
  layout.left = (layout.terminal_columns - layout.columns) / 2;
  layout.top = (layout.terminal_rows - layout.rows) / 2;
  return layout;
}

ColourDepth colour_depth_from_environment() {
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm && (std::strstr(colorterm, "truecolor") || std::strstr(colorterm, "24bit")))
    return ColourDepth::truecolor;
  return ColourDepth::cube256;
}

void CellRenderer::resize(int terminal_columns, int terminal_rows, CellShape shape) {
  layout_ = fit_picture(terminal_columns, terminal_rows, shape);
  source_column_.assign(layout_.columns, 0);
  source_row_.assign(std::size_t(layout_.rows) * 2, 0);
  // Each cell samples the pixel under its centre: of each half with half blocks, of the whole
  // cell with blanks, whose one colour stands for both halves.
  for (int c = 0; c < layout_.columns; ++c)
    source_column_[c] = (2 * c + 1) * pc::screen_width / (2 * layout_.columns);
  for (int r = 0; r < layout_.rows * 2; ++r) {
    source_row_[r] = glyphs_ == CellGlyphs::blanks
                         ? (2 * (r / 2) + 1) * pc::screen_height / (2 * layout_.rows)
                         : (2 * r + 1) * pc::screen_height / (4 * layout_.rows);
  }
  drawn_.assign(std::size_t(layout_.columns) * layout_.rows, never_drawn);
  row_entries_.assign(layout_.rows, EntrySet{});
  pixels_generation_ = ~std::uint64_t{0};
  full_redraw_ = true;
}

void CellRenderer::set_depth(ColourDepth depth) {
  if (depth == depth_) return;
  depth_ = depth;
  palette_encoded_ = false;
  std::fill(drawn_.begin(), drawn_.end(), never_drawn);
  pixels_generation_ = ~std::uint64_t{0};
  full_redraw_ = true;
}

void CellRenderer::set_palette_entries(const std::array<std::uint8_t, 256>& entries) {
  for (int i = 0; i < 256; ++i) entry_changed_[i] = entry_changed_[i] || entries[i] != entries_[i];
  entries_ = entries;
}

void CellRenderer::encode_palette(const pc::Colours& palette) {
  changed_codes_ = {};
  for (int i = 0; i < 256; ++i) {
    if (palette_encoded_ && palette[i] == encoded_palette_[i] && !entry_changed_[i]) continue;
    entry_changed_[i] = false;
    encoded_palette_[i] = palette[i];
    const std::uint32_t rgb = rgb_of(palette[i]);
    const std::uint32_t old_code = codes_[i];
    char* const text = parameters_[i].text;
    char* p = text;
    if (depth_ == ColourDepth::truecolor) {
      codes_[i] = rgb;
      *p++ = '2';
      *p++ = ';';
      p = put_number(p, rgb >> 16 & 0xFF);
      *p++ = ';';
      p = put_number(p, rgb >> 8 & 0xFF);
      *p++ = ';';
      p = put_number(p, rgb & 0xFF);
    } else {
      codes_[i] = depth_ == ColourDepth::indexed ? std::uint32_t{entries_[i]}
                                                 : static_cast<std::uint32_t>(nearest_256(rgb));
      *p++ = '5';
      *p++ = ';';
      p = put_number(p, codes_[i]);
    }
    parameters_[i].size = static_cast<std::uint8_t>(p - text);
    if (!palette_encoded_ || codes_[i] != old_code)
      changed_codes_[i / 64] |= std::uint64_t{1} << i % 64;
  }
  palette_encoded_ = true;
}

namespace {

constexpr std::uint32_t unknown_colour = ~0u;
constexpr char upper_half[] = "\xe2\x96\x80";  // U+2580 UPPER HALF BLOCK
constexpr char lower_half[] = "\xe2\x96\x84";  // U+2584 LOWER HALF BLOCK
constexpr char full_block[] = "\xe2\x96\x88";  // U+2588 FULL BLOCK

constexpr int digits(unsigned value) {
  int n = 1;
  while (value >= 10) {
    value /= 10;
    ++n;
  }
  return n;
}

// The most one cell can take: a cursor placement anywhere in the largest terminal, both colours
// in one sequence, a glyph.
constexpr std::size_t max_cursor_bytes = 2 + 2 * digits(max_terminal_side) + 2;
constexpr std::size_t max_cell_bytes = max_cursor_bytes + 2 + 2 * (3 + 13) + 2 + 3;

template <std::size_t N>
char* put(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

}  // namespace

void CellRenderer::render(const pc::Frame& frame, std::string& out) {
  if (full_redraw_) {
    out += "\x1b[0m\x1b[2J";
    if (layout_.too_small) {
      // Line by line from the top left, each fitted to the width: nothing runs into the margin.
      const auto lines = too_small_message(layout_.terminal_columns, layout_.terminal_rows);
      for (std::size_t i = 0; i < lines.size(); ++i)
        out += "\x1b[" + std::to_string(i + 1) + ";1H" + lines[i];
    }
    full_redraw_ = false;
  }
  if (layout_.too_small) return;
  encode_palette(frame.colours);
  // Pixels of unknown or other generation: every row is looked at, and what it shows noted.
  const bool pixels_stand =
      frame.pixels_generation != ~std::uint64_t{0} && frame.pixels_generation == pixels_generation_;
  pixels_generation_ = frame.pixels_generation;
  scratch_.resize(drawn_.size() * max_cell_bytes);
  changed_.resize(std::size_t(layout_.columns) + 1);
  char* p = scratch_.data();

  // The terminal's colours as far as this frame has set them; whatever came before is not relied
  // on.
  std::uint32_t foreground = unknown_colour, background = unknown_colour;
  // What setting one colour takes: "\x1b[38;" or "\x1b[48;", the parameters, "m".
  const auto colour_bytes = [this](int index) { return 6 + parameters_[index].size; };
  // "\x1b[38;Pm", "\x1b[48;Qm" or both in one sequence, for the sides given (index >= 0).
  const auto put_colours = [this](char* p, int fore_index, int back_index) {
    p = put(p, "\x1b[");
    if (fore_index >= 0) {
      p = put(p, "38;");
      std::memcpy(p, parameters_[fore_index].text, sizeof parameters_[fore_index].text);
      p += parameters_[fore_index].size;
    }
    if (back_index >= 0) {
      p = fore_index >= 0 ? put(p, ";48;") : put(p, "48;");
      std::memcpy(p, parameters_[back_index].text, sizeof parameters_[back_index].text);
      p += parameters_[back_index].size;
    }
    *p++ = 'm';
    return p;
  };

  for (int r = 0; r < layout_.rows; ++r) {
    const std::uint8_t* upper_row =
        &frame.pixels[std::size_t(source_row_[2 * r]) * pc::screen_width];
    const std::uint8_t* lower_row =
        &frame.pixels[std::size_t(source_row_[2 * r + 1]) * pc::screen_width];
    std::uint64_t* drawn = &drawn_[std::size_t(r) * layout_.columns];
    EntrySet& entries = row_entries_[r];
    if (pixels_stand && !((entries[0] & changed_codes_[0]) | (entries[1] & changed_codes_[1]) |
                          (entries[2] & changed_codes_[2]) | (entries[3] & changed_codes_[3])))
      continue;
    if (!pixels_stand) {
      entries = {};
      for (int c = 0; c < layout_.columns; ++c) {
        const int column = source_column_[c];
        entries[upper_row[column] / 64] |= std::uint64_t{1} << upper_row[column] % 64;
        entries[lower_row[column] / 64] |= std::uint64_t{1} << lower_row[column] % 64;
      }
    }
    // First the cells that changed, in a tight loop; most cells of most frames did not.
    int changed = 0;
    for (int c = 0; c < layout_.columns; ++c) {
      const int column = source_column_[c];
      const std::uint64_t cell =
          std::uint64_t{codes_[upper_row[column]]} << 32 | codes_[lower_row[column]];
      changed_[changed] = c;
      changed += drawn[c] != cell;
    }
    int cursor = -1;  // the cell column the cursor stands on, -1 when not on this row
    for (int k = 0; k < changed; ++k) {
      const int c = changed_[k];
      const int upper_index = upper_row[source_column_[c]];
      const int lower_index = lower_row[source_column_[c]];
      const std::uint32_t upper = codes_[upper_index];
      const std::uint32_t lower = codes_[lower_index];
      const std::uint64_t cell = std::uint64_t{upper} << 32 | lower;

      // Get there: by moving forward over the gap, by writing its cells again when that is
      // shorter, or by placing the cursor.
      if (cursor >= 0 && cursor < c) {
        const int gap = c - cursor;
        const int forward = gap == 1 ? 3 : 3 + digits(unsigned(gap));
        int again = 0;
        for (int g = cursor; g < c && again >= 0 && again <= forward; ++g) {
          const auto u = static_cast<std::uint32_t>(drawn[g] >> 32);
          const auto l = static_cast<std::uint32_t>(drawn[g]);
          const bool blank = u == l && background == u;
          const bool drawable =
              blank || (glyphs_ == CellGlyphs::half_blocks &&
                        ((u == l && foreground == u) || (foreground == u && background == l) ||
                         (foreground == l && background == u)));
          again = drawable ? again + (blank ? 1 : 3) : -1;
        }
        if (again >= 0 && again <= forward) {
          for (int g = cursor; g < c; ++g) {
            const auto u = static_cast<std::uint32_t>(drawn[g] >> 32);
            const auto l = static_cast<std::uint32_t>(drawn[g]);
            if (u == l && background == u) {
              *p++ = ' ';
            } else if (u == l) {
              p = put(p, full_block);
            } else {
              p = put(p, foreground == u ? upper_half : lower_half);
            }
          }
        } else {
          p = put(p, "\x1b[");
          if (gap > 1) p = put_number(p, unsigned(gap));
          *p++ = 'C';
        }
      } else if (cursor != c) {
        p = put(p, "\x1b[");
        p = put_number(p, static_cast<unsigned>(layout_.top + r + 1));
        *p++ = ';';
        p = put_number(p, static_cast<unsigned>(layout_.left + c + 1));
        *p++ = 'H';
      }
      drawn[c] = cell;
      cursor = c + 1;

      if (upper == lower) {
        // A blank in the background colour or a full block in the foreground colour.
        const int blank = 1 + (background == lower ? 0 : colour_bytes(lower_index));
        const int block = 3 + (foreground == upper ? 0 : colour_bytes(upper_index));
        if (blank <= block || glyphs_ == CellGlyphs::blanks) {
          if (background != lower) p = put_colours(p, -1, lower_index);
          background = lower;
          *p++ = ' ';
        } else {
          if (foreground != upper) p = put_colours(p, upper_index, -1);
          foreground = upper;
          p = put(p, full_block);
        }
      } else {
        // The upper half in the foreground, or the lower half: whichever keeps more colours.
        const int upper_cost = (foreground == upper ? 0 : colour_bytes(upper_index)) +
                               (background == lower ? 0 : colour_bytes(lower_index));
        const int lower_cost = (foreground == lower ? 0 : colour_bytes(lower_index)) +
                               (background == upper ? 0 : colour_bytes(upper_index));
        const bool upper_half_up = upper_cost <= lower_cost;
        const int fore_index = upper_half_up ? upper_index : lower_index;
        const int back_index = upper_half_up ? lower_index : upper_index;
        const int fore_change = foreground != codes_[fore_index] ? fore_index : -1;
        const int back_change = background != codes_[back_index] ? back_index : -1;
        if (fore_change >= 0 || back_change >= 0) p = put_colours(p, fore_change, back_change);
        foreground = codes_[fore_index];
        background = codes_[back_index];
        p = put(p, upper_half_up ? upper_half : lower_half);
      }
    }
  }
  out.append(scratch_.data(), static_cast<std::size_t>(p - scratch_.data()));
}

}  // namespace host
