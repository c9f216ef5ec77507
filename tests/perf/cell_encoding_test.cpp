// The terminal encoder's output, replayed on a model terminal: after every frame of a stretch of
// the palette animation, each cell of the picture shows the colours of the pixels under it,
// whatever the encoder skipped, moved over or drew with another glyph.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/cell_renderer.h"
#include "pc/dac_colour.h"
#include "pc_fixture.h"
#include "runtime/random.h"
#include "sim/blob_field.h"
#include "sim/palette.h"
#include "vga/vga.h"

namespace {

// A colour as the terminal was told it: 2 << 24 | RGB for 24-bit colour, 5 << 24 | N for the
// 256-colour palette; 0 is the terminal's default.
using Colour = std::uint32_t;

struct ShownCell {
  Colour upper = 0;
  Colour lower = 0;
};

// Just enough of a terminal for the encoder: CUP, CUF, ED 2, SGR 0/38/48, and the four glyphs.
class ModelTerminal {
 public:
  ModelTerminal(int columns, int rows) : columns_(columns), rows_(rows), cells_(columns * rows) {}

  void feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "at byte " << i;
        std::size_t end = i + 2;
        while (end < bytes.size() &&
               ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
          ++end;
        ASSERT_LT(end, bytes.size());
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (bytes[i] == ' ') {
        put(background_, background_);
        ++i;
      } else {
        ASSERT_LE(i + 3, bytes.size());
        const std::string_view glyph(bytes.data() + i, 3);
        if (glyph == "\xe2\x96\x80") {
          put(foreground_, background_);
        } else if (glyph == "\xe2\x96\x84") {
          put(background_, foreground_);
        } else if (glyph == "\xe2\x96\x88") {
          put(foreground_, foreground_);
        } else {
          FAIL() << "unexpected byte " << int(static_cast<unsigned char>(bytes[i]));
        }
        i += 3;
      }
    }
  }

  const ShownCell& at(int column, int row) const { return cells_[row * columns_ + column]; }

 private:
  static std::vector<int> numbers(const std::string& text) {
    std::vector<int> out;
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t semi = std::min(text.find(';', start), text.size());
      out.push_back(semi == start ? -1 : std::stoi(text.substr(start, semi - start)));
      start = semi + 1;
    }
    return out;
  }

  void control(const std::string& parameters, char final_byte) {
    const std::vector<int> n = numbers(parameters);
    switch (final_byte) {
      case 'H':
        ASSERT_EQ(n.size(), 2u);
        row_ = n[0] - 1;
        column_ = n[1] - 1;
        break;
      case 'C':
        column_ += n[0] < 0 ? 1 : n[0];
        break;
      case 'J':
        ASSERT_EQ(n[0], 2);
        cells_.assign(cells_.size(), ShownCell{});
        break;
      case 'm':
        for (std::size_t k = 0; k < n.size();) {
          if (n[k] == 0) {
            foreground_ = background_ = 0;
            ++k;
            continue;
          }
          ASSERT_TRUE(n[k] == 38 || n[k] == 48) << parameters;
          ASSERT_LT(k + 2, n.size());
          Colour colour;
          if (n[k + 1] == 2) {
            ASSERT_LT(k + 4, n.size());
            colour = 2u << 24 | std::uint32_t(n[k + 2]) << 16 | std::uint32_t(n[k + 3]) << 8 |
                     std::uint32_t(n[k + 4]);
          } else {
            ASSERT_EQ(n[k + 1], 5) << parameters;
            colour = 5u << 24 | std::uint32_t(n[k + 2]);
          }
          (n[k] == 38 ? foreground_ : background_) = colour;
          k += n[k + 1] == 2 ? 5 : 3;
        }
        break;
      default:
        FAIL() << "unexpected control " << final_byte;
    }
  }

  void put(Colour upper, Colour lower) {
    ASSERT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_)
        << "a cell written at " << column_ << ", " << row_;
    cells_[row_ * columns_ + column_] = {upper, lower};
    ++column_;
  }

  int columns_, rows_;
  std::vector<ShownCell> cells_;
  int row_ = 0, column_ = 0;
  Colour foreground_ = 0, background_ = 0;
};

// The field of a few points and the palette at every retrace of some rotation steps.
struct Animation {
  pc::Frame frame;
  std::vector<pc::Palette> palettes;
};

Animation record_animation(int steps) {
  Animation a;
  testing_pc::VirtualPc pc;
  pc::Machine& machine = pc.machine();
  pc.on_bus([&] {
    sim::Blob blobs[4];
    runtime::srand(77);
    sim::scatter_blobs(blobs, 4);
    vga::set_video_mode(vga::mode_graphics_320x200);
    sim::build_palette_ramp();
    sim::render_field(blobs, 4, 6);
    machine.set_retrace_listener(
        [&](std::int64_t) { a.palettes.push_back(machine.dac().palette()); });
    for (int i = 0; i < steps; ++i) sim::rotate_palette_once();
    machine.set_retrace_listener({});
  });
  machine.video_memory().copy_screen(a.frame.pixels);
  a.frame.mode = pc::VideoMode::graphics_320x200;
  return a;
}

Colour true_colour(const pc::Rgb6& c) {
  return 2u << 24 | std::uint32_t{pc::widen_6_to_8(c.red)} << 16 |
         std::uint32_t{pc::widen_6_to_8(c.green)} << 8 | pc::widen_6_to_8(c.blue);
}

struct TerminalCase {
  int columns, rows;
  // Whether the frames say their pixels stand (one video memory generation) or say nothing.
  bool pixels_stand;
};

class CellEncoding : public ::testing::TestWithParam<TerminalCase> {};

// In 24-bit colour every cell must show exactly the pixels under its centre.
TEST_P(CellEncoding, EveryFrameShowsThePixelsUnderEachCell) {
  const auto [columns, rows, pixels_stand] = GetParam();
  Animation a = record_animation(6);
  if (pixels_stand) a.frame.pixels_generation = 5;
  host::CellRenderer renderer(host::ColourDepth::truecolor);
  renderer.resize(columns, rows);
  const host::CellLayout& layout = renderer.layout();
  ModelTerminal terminal(columns, rows);
  std::string out;
  for (std::size_t f = 0; f < a.palettes.size(); ++f) {
    a.frame.palette = a.palettes[f];
    a.frame.colours = pc::widen(a.palettes[f]);
    out.clear();
    renderer.render(a.frame, out);
    ASSERT_NO_FATAL_FAILURE(terminal.feed(out));
    for (int r = 0; r < layout.rows; ++r)
      for (int c = 0; c < layout.columns; ++c) {
        const int x = (2 * c + 1) * 320 / (2 * layout.columns);
        const int upper_y = (4 * r + 1) * 200 / (4 * layout.rows);
        const int lower_y = (4 * r + 3) * 200 / (4 * layout.rows);
        const ShownCell& shown = terminal.at(layout.left + c, layout.top + r);
        ASSERT_EQ(shown.upper, true_colour(a.frame.palette[a.frame.pixels[upper_y * 320 + x]]))
            << "frame " << f << ", cell " << c << ", " << r;
        ASSERT_EQ(shown.lower, true_colour(a.frame.palette[a.frame.pixels[lower_y * 320 + x]]))
            << "frame " << f << ", cell " << c << ", " << r;
      }
  }
}

// In 256 colours, drawing only what changed leaves the terminal as a whole new picture would.
TEST_P(CellEncoding, ChangesOnlyAddUpToTheWholePictureIn256Colours) {
  const auto [columns, rows, pixels_stand] = GetParam();
  Animation a = record_animation(6);
  if (pixels_stand) a.frame.pixels_generation = 5;
  host::CellRenderer renderer(host::ColourDepth::cube256);
  renderer.resize(columns, rows);
  ModelTerminal terminal(columns, rows);
  std::string out;
  for (std::size_t f = 0; f < a.palettes.size(); ++f) {
    a.frame.palette = a.palettes[f];
    a.frame.colours = pc::widen(a.palettes[f]);
    out.clear();
    renderer.render(a.frame, out);
    ASSERT_NO_FATAL_FAILURE(terminal.feed(out));
    host::CellRenderer fresh(host::ColourDepth::cube256);
    fresh.resize(columns, rows);
    ModelTerminal whole(columns, rows);
    out.clear();
    fresh.render(a.frame, out);
    ASSERT_NO_FATAL_FAILURE(whole.feed(out));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        ASSERT_EQ(terminal.at(c, r).upper, whole.at(c, r).upper) << f << ": " << c << "," << r;
        ASSERT_EQ(terminal.at(c, r).lower, whole.at(c, r).lower) << f << ": " << c << "," << r;
      }
  }
}

// With blanks only, the terminal's 8-bit fallback: each cell shows, as its background, the pixel
// under its centre, and nothing but ASCII is written.
TEST_P(CellEncoding, BlanksShowThePixelUnderEachCellCentreInASCII) {
  const auto [columns, rows, pixels_stand] = GetParam();
  Animation a = record_animation(6);
  if (pixels_stand) a.frame.pixels_generation = 5;
  host::CellRenderer renderer(host::ColourDepth::truecolor, host::CellGlyphs::blanks);
  renderer.resize(columns, rows);
  const host::CellLayout& layout = renderer.layout();
  ModelTerminal terminal(columns, rows);
  std::string out;
  for (std::size_t f = 0; f < a.palettes.size(); ++f) {
    a.frame.palette = a.palettes[f];
    a.frame.colours = pc::widen(a.palettes[f]);
    out.clear();
    renderer.render(a.frame, out);
    for (const char c : out) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "frame " << f;
    ASSERT_NO_FATAL_FAILURE(terminal.feed(out));
    for (int r = 0; r < layout.rows; ++r)
      for (int c = 0; c < layout.columns; ++c) {
        const int x = (2 * c + 1) * 320 / (2 * layout.columns);
        const int y = (2 * r + 1) * 200 / (2 * layout.rows);
        const Colour expected = true_colour(a.frame.palette[a.frame.pixels[y * 320 + x]]);
        const ShownCell& shown = terminal.at(layout.left + c, layout.top + r);
        ASSERT_EQ(shown.upper, expected) << "frame " << f << ", cell " << c << ", " << r;
        ASSERT_EQ(shown.lower, expected) << "frame " << f << ", cell " << c << ", " << r;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CellEncoding,
                         ::testing::Values(TerminalCase{160, 50, true},
                                           TerminalCase{160, 50, false}, TerminalCase{80, 24, true},
                                           TerminalCase{240, 30, true}, TerminalCase{21, 10, false},
                                           // Beyond the largest picture, and far off the origin.
                                           TerminalCase{700, 300, true},
                                           TerminalCase{30000, 10, false}),
                         [](const auto& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows) +
                                  (info.param.pixels_stand ? "_pixels_stand" : "");
                         });

}  // namespace
