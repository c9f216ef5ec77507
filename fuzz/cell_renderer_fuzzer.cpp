// The terminal's cell renderer under arbitrary terminal sizes, cell shapes and frames: the input
// is a script of resizes (any size up to 32 bits, any reported pixel size or shape), palette and
// pixel changes, and renders. Every render's output is replayed on a model of the terminal, which
// checks that each cursor placement and each character lands inside the terminal, that only the
// picture's cells (or, in a terminal too small, the message's) are written, that blanks-only mode
// writes nothing above 0x7F, and that afterwards every cell of the picture shows the pixels
// under it: exactly in 24-bit colour, and as a whole new picture would in 256 colours.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/cell_renderer.h"
#include "pc/dac_colour.h"
#include "pc/machine.h"

namespace {

// The model and the checks are the oracle, not the code under test: left out of the coverage
// instrumentation, which would otherwise spend most of each run on their loops.
#define ORACLE __attribute__((no_sanitize("coverage")))

constexpr int max_steps = 48;
constexpr int max_renders = 6;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "cell renderer: %s\n", what);
  std::abort();
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  // A terminal side: mostly of a size terminals have (one byte, 16 bits), else any 32-bit value.
  int take_side() {
    switch (take<std::uint8_t>() % 3) {
      case 0:
        return take<std::uint8_t>();
      case 1:
        return take<std::uint16_t>();
      default:
        return take<std::int32_t>();
    }
  }
  template <typename T>
  T take() {
    T value{};
    const std::size_t n = std::min(sizeof value, size_ - std::min(at_, size_));
    std::memcpy(&value, data_ + at_, n);
    at_ += sizeof value;
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A colour as the terminal was told it: 2 << 24 | RGB, 5 << 24 | N; 0 the terminal's default.
using Colour = std::uint32_t;
struct Shown {
  Colour upper = 0, lower = 0;
  bool operator!=(const Shown& o) const { return upper != o.upper || lower != o.lower; }
};

// The terminal, as far as the renderer may touch it: the picture's cells are kept; a character
// anywhere else must be the too-small message's, and nothing may land outside the terminal.
class ModelTerminal {
 public:
  ORACLE void reset(const host::CellLayout& layout) {
    layout_ = layout;
    cells_.assign(std::size_t(layout.columns) * layout.rows, Shown{});
    row_ = column_ = 1;
    foreground_ = background_ = 0;
  }

  ORACLE void feed(std::string_view bytes, bool ascii_only) {
    for (std::size_t i = 0; i < bytes.size();) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (ascii_only && c >= 0x80) fail("a byte above 0x7F with blanks only");
      if (c == 0x1b) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') fail("an escape that is no CSI");
        std::size_t end = i + 2;
        while (end < bytes.size() &&
               ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
          ++end;
        if (end == bytes.size()) fail("a control sequence cut short");
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (c == ' ') {
        put(background_, background_, true);
        ++i;
      } else if (c >= 0x80) {
        if (i + 3 > bytes.size()) fail("a glyph cut short");
        const std::string_view glyph = bytes.substr(i, 3);
        if (glyph == "\xe2\x96\x80") {
          put(foreground_, background_, false);
        } else if (glyph == "\xe2\x96\x84") {
          put(background_, foreground_, false);
        } else if (glyph == "\xe2\x96\x88") {
          put(foreground_, foreground_, false);
        } else {
          fail("a glyph that is no block");
        }
        i += 3;
      } else if (c >= 0x21 && c < 0x7F) {
        if (!layout_.too_small) fail("text written over the picture");
        put(0, 0, true);
        ++i;
      } else {
        fail("a control character");
      }
    }
  }

  const Shown& at(int c, int r) const { return cells_[std::size_t(r) * layout_.columns + c]; }

 private:
  // A control sequence's parameters; -1 for one left out.
  struct Numbers {
    long value[10];  // both colours in 24 bits: 38;2;R;G;B;48;2;R;G;B
    std::size_t count = 0;
    std::size_t size() const { return count; }
    long operator[](std::size_t i) const { return value[i]; }
  };
  ORACLE static Numbers numbers(std::string_view text) {
    Numbers out;
    long value = -1;
    int digits = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == ';') {
        if (out.count == 10) fail("more parameters than any sequence of the renderer");
        out.value[out.count++] = value;
        value = -1;
        digits = 0;
      } else {
        if (++digits > 9) fail("a number of more than nine digits");
        value = (value < 0 ? 0 : value * 10) + (text[i] - '0');
      }
    }
    return out;
  }

  ORACLE void control(std::string_view parameters, char final_byte) {
    const Numbers n = numbers(parameters);
    switch (final_byte) {
      case 'H':
        if (n.size() != 2) fail("a cursor placement without row and column");
        if (n[0] < 1 || n[0] > layout_.terminal_rows || n[1] < 1 || n[1] > layout_.terminal_columns)
          fail("the cursor placed outside the terminal");
        row_ = n[0];
        column_ = n[1];
        break;
      case 'C':
        column_ += n[0] < 0 ? 1 : n[0];
        if (column_ > layout_.terminal_columns) fail("the cursor moved past the right margin");
        break;
      case 'J':
        if (n[0] != 2) fail("an erase that is not the whole screen");
        cells_.assign(cells_.size(), Shown{});
        break;
      case 'm':
        for (std::size_t k = 0; k < n.size();) {
          if (n[k] == 0) {
            foreground_ = background_ = 0;
            ++k;
            continue;
          }
          if ((n[k] != 38 && n[k] != 48) || k + 2 >= n.size()) fail("an unknown colour");
          Colour colour;
          if (n[k + 1] == 2) {
            if (k + 4 >= n.size()) fail("a 24-bit colour cut short");
            colour = 2u << 24 | std::uint32_t(n[k + 2]) << 16 | std::uint32_t(n[k + 3]) << 8 |
                     std::uint32_t(n[k + 4]);
          } else if (n[k + 1] == 5) {
            colour = 5u << 24 | std::uint32_t(n[k + 2]);
          } else {
            fail("a colour of an unknown kind");
          }
          (n[k] == 38 ? foreground_ : background_) = colour;
          k += n[k + 1] == 2 ? 5 : 3;
        }
        break;
      default:
        fail("an unexpected control sequence");
    }
  }

  ORACLE void put(Colour upper, Colour lower, bool may_be_text) {
    if (row_ < 1 || row_ > layout_.terminal_rows || column_ < 1 ||
        column_ > layout_.terminal_columns)
      fail("a character written outside the terminal");
    const long r = row_ - 1 - layout_.top, c = column_ - 1 - layout_.left;
    if (r >= 0 && r < layout_.rows && c >= 0 && c < layout_.columns) {
      cells_[std::size_t(r) * layout_.columns + std::size_t(c)] = {upper, lower};
    } else if (!(layout_.too_small && may_be_text)) {
      fail("a cell written outside the picture");
    }
    ++column_;
  }

  host::CellLayout layout_;
  std::vector<Shown> cells_;
  long row_ = 1, column_ = 1;
  Colour foreground_ = 0, background_ = 0;
};

ORACLE Colour true_colour(const pc::Rgb6& c) {
  return 2u << 24 | std::uint32_t{pc::widen_6_to_8(c.red)} << 16 |
         std::uint32_t{pc::widen_6_to_8(c.green)} << 8 | pc::widen_6_to_8(c.blue);
}

struct Terminal {
  int columns = 80, rows = 24;
  host::CellShape shape;
};

ORACLE void check_picture(const host::CellRenderer& renderer, const ModelTerminal& model,
                          const pc::Frame& frame, host::ColourDepth depth, host::CellGlyphs glyphs,
                          const Terminal& terminal) {
  const host::CellLayout& layout = renderer.layout();
  if (layout.too_small) return;
  if (layout.columns < 1 || layout.rows < 1 || layout.columns > host::max_picture_columns ||
      layout.rows > host::max_picture_rows || layout.left < 0 || layout.top < 0 ||
      layout.left + layout.columns > layout.terminal_columns ||
      layout.top + layout.rows > layout.terminal_rows)
    fail("a layout outside the terminal or beyond the largest picture");
  if (depth == host::ColourDepth::truecolor) {
    for (int r = 0; r < layout.rows; ++r)
      for (int c = 0; c < layout.columns; ++c) {
        const int x = (2 * c + 1) * 320 / (2 * layout.columns);
        const bool blanks = glyphs == host::CellGlyphs::blanks;
        const int upper_y =
            blanks ? (2 * r + 1) * 200 / (2 * layout.rows) : (4 * r + 1) * 200 / (4 * layout.rows);
        const int lower_y = blanks ? upper_y : (4 * r + 3) * 200 / (4 * layout.rows);
        const Shown expected{true_colour(frame.palette[frame.pixels[upper_y * 320 + x]]),
                             true_colour(frame.palette[frame.pixels[lower_y * 320 + x]])};
        if (model.at(c, r) != expected) fail("a cell that does not show the pixels under it");
      }
    return;
  }
  // 256 colours: what a fresh renderer draws of the same frame.
  host::CellRenderer fresh(depth, glyphs);
  fresh.resize(terminal.columns, terminal.rows, terminal.shape);
  ModelTerminal whole;
  whole.reset(fresh.layout());
  std::string out;
  fresh.render(frame, out);
  whole.feed(out, glyphs == host::CellGlyphs::blanks);
  for (int r = 0; r < layout.rows; ++r)
    for (int c = 0; c < layout.columns; ++c)
      if (model.at(c, r) != whole.at(c, r)) fail("changes that do not add up to the picture");
}

// Diagonal bands of every index under a palette of reds and greens.
ORACLE std::unique_ptr<pc::Frame> first_frame() {
  auto frame = std::make_unique<pc::Frame>();
  frame->mode = pc::VideoMode::graphics_320x200;
  for (std::size_t i = 0; i < frame->pixels.size(); ++i)
    frame->pixels[i] = static_cast<std::uint8_t>(i / 320 + i % 320);
  for (int i = 0; i < 256; ++i)
    frame->palette[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4 % 64),
                         0};
  frame->colours = pc::widen(frame->palette);  // as the DAC widens what is written to it
  return frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Input input(data, size);
  const auto kind = input.take<std::uint8_t>();
  const auto depth = kind & 1 ? host::ColourDepth::cube256 : host::ColourDepth::truecolor;
  const auto glyphs = kind & 2 ? host::CellGlyphs::blanks : host::CellGlyphs::half_blocks;

  const std::unique_ptr<pc::Frame> frame = first_frame();

  host::CellRenderer renderer(depth, glyphs);
  ModelTerminal model;
  Terminal terminal;
  renderer.resize(terminal.columns, terminal.rows);
  model.reset(renderer.layout());
  std::uint64_t generation = 1;
  int renders = 0;
  std::string out;
  for (int step = 0; step < max_steps && !input.empty() && renders < max_renders; ++step) {
    switch (input.take<std::uint8_t>() % 5) {
      case 0: {  // a new size, with or without the window's pixels
        terminal.columns = input.take_side();
        terminal.rows = input.take_side();
        const auto width_px = input.take<std::uint16_t>();
        const auto height_px = input.take<std::uint16_t>();
        terminal.shape =
            host::cell_shape_from_window(terminal.columns, terminal.rows, width_px, height_px);
        renderer.resize(terminal.columns, terminal.rows, terminal.shape);
        model.reset(renderer.layout());
        break;
      }
      case 1: {  // any shape at all, NaN and infinities included
        terminal.shape.height_per_width = input.take<double>();
        renderer.resize(terminal.columns, terminal.rows, terminal.shape);
        model.reset(renderer.layout());
        break;
      }
      case 2: {  // palette entries change, as the rotation changes them
        const auto first = input.take<std::uint8_t>();
        const auto count = input.take<std::uint8_t>() % 16;
        for (int i = 0; i < count; ++i) {
          const auto value = input.take<std::uint8_t>();
          const auto entry = static_cast<std::uint8_t>(first + i);
          frame->palette[entry] = {std::uint8_t(value % 64), std::uint8_t(value / 64 * 21), 0};
          frame->colours[entry] = pc::widen(frame->palette[entry]);
        }
        break;
      }
      case 3: {  // a stretch of pixels painted
        const auto start = input.take<std::uint16_t>() % frame->pixels.size();
        const auto length = input.take<std::uint16_t>();
        const auto value = input.take<std::uint8_t>();
        std::memset(frame->pixels.data() + start, value,
                    std::min<std::size_t>(length, frame->pixels.size() - start));
        ++generation;
        break;
      }
      case 4: {  // a render, with the pixels said to stand or not
        frame->pixels_generation = input.take<std::uint8_t>() & 1 ? generation : ~std::uint64_t{0};
        out.clear();
        renderer.render(*frame, out);
        model.feed(out, glyphs == host::CellGlyphs::blanks);
        check_picture(renderer, model, *frame, depth, glyphs, terminal);
        ++renders;
        break;
      }
    }
  }
  return 0;
}
