// The screenshot a front end saves: an 8-bit paletted PNG of the frame at a whole scale.
#include "image/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

#include "decoded_pictures.h"
#include "tool_run.h"

namespace {

using testing_capture::Rgb8;

// Column 0 of every row holds the row's number, so each row of a picture can be traced back to
// the row of the frame it shows; the palette uses all three guns over their whole range.
pc::Frame traceable_frame() {
  pc::Frame frame;
  frame.mode = pc::VideoMode::graphics_320x200;
  for (int y = 0; y < pc::screen_height; ++y) {
    for (int x = 0; x < pc::screen_width; ++x) {
      frame.pixels[y * pc::screen_width + x] = static_cast<std::uint8_t>(x == 0 ? y : x * 7 + y);
    }
  }
  for (int i = 0; i < 256; ++i) {
    frame.palette[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(63 - i % 64),
                        static_cast<std::uint8_t>(i / 4)};
  }
  return frame;
}

Rgb8 widened(const pc::Rgb6& colour) {
  auto widen = [](int v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); };
  return {widen(colour.red), widen(colour.green), widen(colour.blue)};
}

class Screenshot : public ::testing::TestWithParam<int> {};

TEST_P(Screenshot, RepeatsColumnsSTimesAndRowsEvenlyToFourByThree) {
  const int scale = GetParam();
  const pc::Frame frame = traceable_frame();
  const std::string path = testing_capture::scratch_path("shot.png");
  const image::Result<> written = image::write_screenshot_png(frame, path, scale);
  ASSERT_TRUE(written) << written.error();

  const auto png = testing_capture::read_png(path);
  ASSERT_TRUE(png.read);
  ASSERT_EQ(png.width, 320 * scale);
  ASSERT_EQ(png.height, 240 * scale);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(png.palette[i], widened(frame.palette[i])) << i;

  // Every row shows one frame row, each pixel S times; the frame rows come in order, each one
  // repeated floor or ceil of 1.2 S times.
  std::vector<int> repeats(pc::screen_height, 0);
  int previous = 0;
  for (int r = 0; r < png.height; ++r) {
    const std::uint8_t* row = png.pixels.data() + std::size_t{1} * r * png.width;
    const int source = row[0];
    ASSERT_TRUE(source == previous || source == previous + 1) << "row " << r;
    previous = source;
    ++repeats[source];
    for (int x = 0; x < png.width; ++x) {
      ASSERT_EQ(row[x], frame.pixels[source * pc::screen_width + x / scale]) << r << "," << x;
    }
  }
  EXPECT_EQ(previous, pc::screen_height - 1);
  for (int y = 0; y < pc::screen_height; ++y) {
    ASSERT_GE(repeats[y] * 5, 6 * scale - 5) << y;  // at least floor(1.2 S)
    ASSERT_LE(repeats[y] * 5, 6 * scale + 5) << y;  // at most ceil(1.2 S)
  }
  // Within every 5 frame rows, the shape repeats: 6 S picture rows.
  for (int y = 0; y + 5 <= pc::screen_height; y += 5) {
    ASSERT_EQ(repeats[y] + repeats[y + 1] + repeats[y + 2] + repeats[y + 3] + repeats[y + 4],
              6 * scale)
        << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, Screenshot, ::testing::Values(1, 2, 3, 5));

TEST(Screenshot, ScaleFiveIsSixTimesTallEveryRow) {
  const std::string path = testing_capture::scratch_path("shot.png");
  const image::Result<> written = image::write_screenshot_png(traceable_frame(), path, 5);
  ASSERT_TRUE(written) << written.error();
  const auto png = testing_capture::read_png(path);
  ASSERT_EQ(png.width, 1600);
  ASSERT_EQ(png.height, 1200);
  for (int r = 0; r < png.height; ++r) ASSERT_EQ(png.pixels[std::size_t{1} * r * 1600], r / 6) << r;
}

TEST(Screenshot, RefusesAScaleOutOfRangeAndAnUnwritablePathWithoutLeavingAFile) {
  const std::string path = testing_capture::scratch_path("shot.png");
  const image::Result<> unscaled = image::write_screenshot_png(traceable_frame(), path, 0);
  EXPECT_FALSE(unscaled);
  EXPECT_EQ(unscaled.error(), "scale 0 is not from 1 to 10");
  EXPECT_FALSE(testing_capture::file_exists(path));
  const image::Result<> nowhere = image::write_screenshot_png(
      traceable_frame(), testing_capture::scratch_path("missing/shot.png"), 1);
  EXPECT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error(), "No such file or directory");
}

TEST(Screenshot, TakesTheNextFreeNumberInTheFolder) {
  const std::filesystem::path folder =
      std::filesystem::path(testing_capture::scratch_path("shots"));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "lavalamp-0001.png") << "someone else's";
  std::ofstream(folder / "lavalamp-0003.png") << "someone else's";
  for (const char* name : {"lavalamp-0002.png", "lavalamp-0004.png"}) {
    const image::Result<std::string> saved =
        image::save_numbered_screenshot(traceable_frame(), folder.string(), 5);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(*saved, name);
  }
  EXPECT_EQ(testing_capture::read_png((folder / "lavalamp-0004.png").string()).width, 1600);
  std::ifstream untouched(folder / "lavalamp-0003.png");
  std::string text;
  std::getline(untouched, text);
  EXPECT_EQ(text, "someone else's");
}

}  // namespace
