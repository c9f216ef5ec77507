// Where the terminal front end puts the picture: 4:3 in the terminal's real cells, within a cell,
// whatever size the terminal claims; and what a terminal too small for it shows instead.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/terminal/cell_renderer.h"
#include "host/terminal/too_small_message.h"
#include "pc/dac_colour.h"

namespace {

struct ShapeCase {
  const char* name;
  int columns, rows, width_px, height_px;
  double height_per_width;
};

void PrintTo(const ShapeCase& c, std::ostream* out) {
  *out << c.name;
}

class CellShapeFromWindow : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(CellShapeFromWindow, IsTheReportedCellOrOneToTwo) {
  const ShapeCase& c = GetParam();
  EXPECT_DOUBLE_EQ(
      host::cell_shape_from_window(c.columns, c.rows, c.width_px, c.height_px).height_per_width,
      c.height_per_width);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, CellShapeFromWindow,
    ::testing::Values(ShapeCase{"no_pixels_reported", 80, 24, 0, 0, 2.0},
                      ShapeCase{"only_the_width_reported", 80, 24, 480, 0, 2.0},
                      ShapeCase{"xterm_fixed_6x13", 80, 24, 480, 312, 13.0 / 6.0},
                      ShapeCase{"font_8x15", 100, 40, 800, 600, 15.0 / 8.0},
                      ShapeCase{"square_cells", 80, 24, 640, 192, 1.0},
                      ShapeCase{"less_than_a_pixel_a_cell", 80, 24, 40, 24, 2.0},
                      ShapeCase{"ten_times_as_tall", 80, 24, 640, 1920, 2.0},
                      ShapeCase{"sixteen_times_as_wide", 80, 24, 10240, 48, 2.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct FitCase {
  const char* name;
  int terminal_columns, terminal_rows;
  double height_per_width;
  host::CellLayout expected;  // worked out by hand from the 4:3 rule
};

void PrintTo(const FitCase& c, std::ostream* out) {
  *out << c.name;
}

class FitPicture : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPicture, IsTheLargestCentredFourToThreeInTheCellsGiven) {
  const FitCase& c = GetParam();
  const host::CellLayout layout =
      host::fit_picture(c.terminal_columns, c.terminal_rows, {c.height_per_width});
  EXPECT_EQ(layout.terminal_columns, c.expected.terminal_columns);
  EXPECT_EQ(layout.terminal_rows, c.expected.terminal_rows);
  EXPECT_EQ(layout.too_small, c.expected.too_small);
  EXPECT_EQ(layout.columns, c.expected.columns);
  EXPECT_EQ(layout.rows, c.expected.rows);
  EXPECT_EQ(layout.left, c.expected.left);
  EXPECT_EQ(layout.top, c.expected.top);
  if (layout.too_small) return;
  // 4:3 within one cell: the width for the picture's height is less than a cell away, or the
  // height for its width is.
  const double width_for_height = layout.rows * c.height_per_width * 4.0 / 3.0;
  const double height_for_width = layout.columns * 3.0 / (4.0 * c.height_per_width);
  EXPECT_TRUE(std::abs(width_for_height - layout.columns) < 1.0 ||
              std::abs(height_for_width - layout.rows) < 1.0)
      << layout.columns << " x " << layout.rows;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, FitPicture,
    ::testing::Values(
        // 100 cells wide at 1:2 ask for 37.5 rows of 40.
        FitCase{"one_to_two_full_width", 100, 40, 2.0, {100, 40, 100, 38, 0, 1, false}},
        // 50 rows at 1:2 ask for 133.3 columns of 160.
        FitCase{"one_to_two_full_height", 160, 50, 2.0, {160, 50, 133, 50, 13, 0, false}},
        // xterm's 6 x 13: 100 columns ask for 34.6 rows.
        FitCase{"xterm_fixed_6x13", 100, 40, 13.0 / 6.0, {100, 40, 100, 35, 0, 2, false}},
        // 8 x 15: 50 rows are 750 px, 4:3 of them 1000 px, 125 columns exactly.
        FitCase{"font_8x15", 160, 50, 15.0 / 8.0, {160, 50, 125, 50, 17, 0, false}},
        FitCase{"square_cells", 80, 24, 1.0, {80, 24, 32, 24, 24, 0, false}},
        FitCase{"smallest", 20, 10, 2.0, {20, 10, 20, 8, 0, 1, false}},
        FitCase{"too_narrow", 19, 30, 2.0, {19, 30, 0, 0, 0, 0, true}},
        FitCase{"too_low", 80, 9, 2.0, {80, 9, 0, 0, 0, 0, true}},
        FitCase{"negative", -5, 40, 2.0, {0, 40, 0, 0, 0, 0, true}},
        // Beyond the largest picture: 640 columns at most, centred in the terminal.
        FitCase{"wide_and_low", 30000, 10, 2.0, {30000, 10, 27, 10, 14986, 0, false}},
        FitCase{
            "largest_terminal", 65535, 65535, 2.0, {65535, 65535, 640, 240, 32447, 32647, false}},
        FitCase{"square_cells_in_the_largest_terminal",
                65535,
                65535,
                1.0,
                {65535, 65535, 533, 400, 32501, 32567, false}},
        FitCase{"wider_than_the_kernel_allows",
                100000,
                50,
                2.0,
                {65535, 50, 133, 50, 32701, 0, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitPicture, AShapeThatIsNoNumberCountsAsOneToTwo) {
  for (const double shape : {std::numeric_limits<double>::quiet_NaN(), 0.0, -2.0,
                             std::numeric_limits<double>::infinity()}) {
    const host::CellLayout layout = host::fit_picture(100, 40, {shape});
    EXPECT_EQ(layout.columns, 100) << shape;
    EXPECT_EQ(layout.rows, 38) << shape;
  }
}

struct MessageCase {
  const char* name;
  int columns, rows;
  std::vector<std::string> lines;
};

void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << c.name;
}

class TooSmallMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(TooSmallMessage, FitsTheWidthInNoMoreLinesThanRows) {
  const MessageCase& c = GetParam();
  EXPECT_EQ(host::too_small_message(c.columns, c.rows), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TooSmallMessage,
    ::testing::Values(
        MessageCase{"wide_enough", 80, 9, {"Terminal too small for the picture (needs 20 x 10)"}},
        MessageCase{
            "just_wide_enough", 50, 1, {"Terminal too small for the picture (needs 20 x 10)"}},
        MessageCase{
            "one_narrower", 49, 5, {"Terminal too small for the picture (needs", "20 x 10)"}},
        MessageCase{"narrow_and_tall",
                    19,
                    30,
                    {"Terminal too small", "for the picture", "(needs 20 x 10)"}},
        MessageCase{"ten_wide",
                    10,
                    30,
                    {"Terminal", "too small", "for the", "picture", "(needs", "20 x 10)"}},
        MessageCase{"ten_wide_three_rows", 10, 3, {"Too small:", "needs", "20 x 10"}},
        MessageCase{"two_words", 5, 2, {"Too", "small"}},
        MessageCase{"two_words_in_one_line", 9, 1, {"Too small"}},
        MessageCase{"eight_by_two", 8, 2, {"Too", "small"}},
        MessageCase{"cut_to_the_width", 4, 1, {"Too"}}, MessageCase{"one_cell", 1, 1, {"T"}},
        MessageCase{"no_size", 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever size the terminal claims, every number written fits and every cursor placement lands
// inside the terminal (a four-digit buffer once overflowed beyond 9,999 cells).
TEST(CellRendererSizes, HugeTerminalsPlaceTheCursorInsideThem) {
  pc::Frame frame;
  frame.mode = pc::VideoMode::graphics_320x200;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = std::uint8_t(i * 7);
  for (int i = 0; i < 256; ++i)
    frame.colours[i] = pc::widen(pc::Rgb6{std::uint8_t(i % 64), 0, std::uint8_t(63 - i % 64)});
  struct Size {
    int columns, rows;
  };
  for (const Size size :
       {Size{30000, 10}, Size{10, 30000}, Size{65535, 65535}, Size{99999, 99999}}) {
    for (const auto glyphs : {host::CellGlyphs::half_blocks, host::CellGlyphs::blanks}) {
      host::CellRenderer renderer(host::ColourDepth::truecolor, glyphs);
      renderer.resize(size.columns, size.rows);
      const host::CellLayout& layout = renderer.layout();
      std::string out;
      renderer.render(frame, out);
      std::size_t placements = 0;
      for (std::size_t at = out.find("\x1b["); at != std::string::npos;
           at = out.find("\x1b[", at + 2)) {
        const std::size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || out[end] != 'H') continue;
        const std::string parameters = out.substr(at + 2, end - at - 2);
        const std::size_t semicolon = parameters.find(';');
        ASSERT_NE(semicolon, std::string::npos) << parameters;
        const long row = std::stol(parameters.substr(0, semicolon));
        const long column = std::stol(parameters.substr(semicolon + 1));
        ASSERT_GE(row, 1);
        ASSERT_LE(row, layout.terminal_rows) << size.columns << " x " << size.rows;
        ASSERT_GE(column, 1);
        ASSERT_LE(column, layout.terminal_columns) << size.columns << " x " << size.rows;
        ++placements;
      }
      EXPECT_GT(placements, 0u);
    }
  }
}

}  // namespace
