// The CPU's version of the window's scaling: whole multiples, then a linear step down.
#include "host/window/software_scaler.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using host::SoftwareScaler;

struct TapCase {
  const char* name;
  int output, source, factor;
};

class ScalerTaps : public ::testing::TestWithParam<TapCase> {};

// Every output pixel shows one emulated pixel, or a blend of two neighbours; in order; each
// emulated pixel gets its fair share, and an exact multiple needs no blend at all.
TEST_P(ScalerTaps, CoverTheSourceInOrderWithNeighboursOnly) {
  const TapCase& c = GetParam();
  const auto taps = SoftwareScaler::taps(c.output, c.source, c.factor);
  ASSERT_EQ(taps.size(), std::size_t(c.output));
  std::vector<int> shown(c.source, 0);
  int previous = 0;
  for (const auto& tap : taps) {
    ASSERT_GE(tap.first, previous);
    ASSERT_TRUE(tap.second == tap.first || tap.second == tap.first + 1);
    ASSERT_LT(tap.weight, 256u);
    if (tap.weight == 0) {
      ASSERT_EQ(tap.second, tap.first);
      ++shown[tap.first];
    }
    previous = tap.first;
  }
  EXPECT_EQ(taps.front().first, 0);
  EXPECT_EQ(taps.back().second, c.source - 1);
  const int share = c.output / c.source;
  for (int s = 0; s < c.source; ++s) {
    EXPECT_GE(shown[s], share - 1) << "emulated pixel " << s;
    EXPECT_LE(shown[s], share + 1) << "emulated pixel " << s;
  }
  if (c.output == c.source * c.factor) {
    for (int i = 0; i < c.output; ++i) EXPECT_EQ(taps[i].weight, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScalerTaps,
                         ::testing::Values(TapCase{"columns_1280_exact", 1280, 320, 4},
                                           TapCase{"rows_960_from_1000", 960, 200, 5},
                                           TapCase{"rows_1080_from_1200", 1080, 200, 6},
                                           TapCase{"columns_1440_from_1600", 1440, 320, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoftwareScaler, PaintsEachRowInItsColourAndBlendsOnlyBetweenNeighbours) {
  SoftwareScaler scaler;
  scaler.resize({1280, 960}, {4, 5});
  auto pixels = std::make_unique<pc::ScreenPixels>();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) (*pixels)[y * 320 + x] = static_cast<std::uint8_t>(y);
  std::array<std::uint32_t, 256> colours{};
  for (int i = 0; i < 256; ++i) colours[i] = std::uint32_t(i) << 16 | std::uint32_t(i);
  std::vector<std::uint32_t> out(1280 * 960);
  scaler.scale(*pixels, colours, reinterpret_cast<std::uint8_t*>(out.data()), 1280 * 4);

  const auto rows = SoftwareScaler::taps(960, 200, 5);
  for (int y = 0; y < 960; ++y) {
    const std::uint32_t* line = &out[std::size_t(y) * 1280];
    for (int x = 1; x < 1280; ++x) ASSERT_EQ(line[x], line[0]) << "row " << y << " is even";
    const std::uint32_t red = line[0] >> 16, blue = line[0] & 0xFF;
    EXPECT_EQ(red, blue);
    EXPECT_EQ(line[0] & 0xFF00, 0u);
    if (rows[y].weight == 0) {
      EXPECT_EQ(red, std::uint32_t(rows[y].first)) << "row " << y;
    } else {
      EXPECT_GE(red, std::uint32_t(rows[y].first));
      EXPECT_LE(red, std::uint32_t(rows[y].second));
    }
  }
}

// The two steps as they are defined, pixel by pixel: each row of the picture repeated to a whole
// multiple and filtered along, then the rows filtered down. The scaler's shortcuts must give
// exactly these words, blends of blends included.
std::uint32_t blend_bytes(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  std::uint32_t result = a & 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t x = a >> shift & 0xFF, y = b >> shift & 0xFF;
    result |= ((x * (256 - weight) + y * weight) >> 8 & 0xFF) << shift;
  }
  return result;
}

struct ScaleCase {
  const char* name;
  int width, height;
};

class ScalerOutput : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScalerOutput, IsTheWideningThenTheRowFilterPixelForPixel) {
  const ScaleCase& c = GetParam();
  const host::PixelSize factors = host::prescale_factors({c.width, c.height}, {});
  SoftwareScaler scaler;
  scaler.resize({c.width, c.height}, factors);
  auto pixels = std::make_unique<pc::ScreenPixels>();
  std::uint32_t seed = 12345;
  for (auto& p : *pixels) p = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  std::array<std::uint32_t, 256> colours{};
  for (int i = 0; i < 256; ++i) colours[i] = 0xFF000000u | (seed = seed * 1103515245 + 12345) >> 8;
  const int pitch = c.width * 4 + 12;  // rows wider than the picture, as a surface's may be
  std::vector<std::uint8_t> out(std::size_t(pitch) * c.height);
  scaler.scale(*pixels, colours, out.data(), pitch);

  const auto columns = SoftwareScaler::taps(c.width, 320, factors.width);
  const auto rows = SoftwareScaler::taps(c.height, 200, factors.height);
  const auto widened = [&](int row, int x) {
    const auto& t = columns[x];
    return blend_bytes(colours[(*pixels)[row * 320 + t.first]],
                       colours[(*pixels)[row * 320 + t.second]], t.weight);
  };
  for (int y = 0; y < c.height; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(out.data() + std::size_t(y) * pitch);
    for (int x = 0; x < c.width; ++x) {
      const std::uint32_t expected =
          blend_bytes(widened(rows[y].first, x), widened(rows[y].second, x), rows[y].weight);
      ASSERT_EQ(line[x], expected) << "at " << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScalerOutput,
                         ::testing::Values(ScaleCase{"window_1280x960", 1280, 960},
                                           ScaleCase{"fullscreen_1440x1080", 1440, 1080},
                                           ScaleCase{"odd_1000x750", 1000, 750},
                                           ScaleCase{"smallest_320x240", 320, 240}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
