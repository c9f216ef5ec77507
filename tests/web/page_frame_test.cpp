#include "host/browser/page_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int width = 320;
constexpr int height = 200;

std::vector<std::uint32_t> blank() {
  return std::vector<std::uint32_t>(width * height, 0xFF000000u);
}

struct ChangeCase {
  const char* name;
  std::vector<int> changed_pixels;  // indices into the frame
  host::RowSpan rows;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class ChangedRows : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedRows, SpanFromTheFirstToTheLastRowThatDiffers) {
  const std::vector<std::uint32_t> before = blank();
  std::vector<std::uint32_t> after = before;
  for (const int i : GetParam().changed_pixels) after[i] = 0xFF0000FFu;
  EXPECT_EQ(host::changed_rows(before, after), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ChangedRows,
    testing::Values(ChangeCase{"nothing", {}, {0, 0}}, ChangeCase{"first pixel", {0}, {0, 1}},
                    ChangeCase{"last pixel", {width * height - 1}, {height - 1, height}},
                    ChangeCase{"end of a row", {width * 7 - 1}, {6, 7}},
                    ChangeCase{"start of a row", {width * 7}, {7, 8}},
                    ChangeCase{"rows apart", {width * 3 + 5, width * 9 + 300}, {3, 10}},
                    ChangeCase{"every row", {10, width* height - 10}, {0, height}}),
    [](const testing::TestParamInfo<ChangeCase>& info) {
      std::string name = info.param.name;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

TEST(ChangedRows, WithNoFrameBeforeEveryRowIsNew) {
  EXPECT_EQ(host::changed_rows({}, blank()), (host::RowSpan{0, height}));
}

TEST(FrameToRgba, EachPixelThroughThePaletteRedFirst) {
  pc::Frame frame;
  frame.colours[0] = {0, 0, 0};
  frame.colours[7] = {255, 130, 4};
  frame.pixels[0] = 7;
  frame.pixels[1] = 0;
  std::vector<std::uint32_t> rgba;
  host::frame_to_rgba(frame, rgba);
  ASSERT_EQ(rgba.size(), std::size_t{width * height});
  EXPECT_EQ(rgba[0], 0xFF0482FFu);
  EXPECT_EQ(rgba[1], 0xFF000000u);
}

}  // namespace
