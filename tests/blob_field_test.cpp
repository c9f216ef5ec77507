// The field: closed-form pixels, the scatter's draws, the painting order and the rounding points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pc_fixture.h"
#include "runtime/random.h"
#include "sim/blob_field.h"

namespace {

using sim::Blob;

std::uint8_t pixel(pc::Machine& machine, int x, int y) {
  return machine.video_memory().load(static_cast<std::uint16_t>(y * 320 + x));
}

struct FieldCase {
  const char* name;
  std::vector<Blob> blobs;
  std::int16_t bandwidth;
  // Every painted pixel's index must satisfy this, or, for a single pixel, equal `at_pixel`.
  int x, y, at_pixel;
  int everywhere_min, everywhere_max;
};

class ClosedFormField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ClosedFormField, PaintsTheIndexItsWavesGive) {
  const FieldCase& c = GetParam();
  testing_pc::VirtualPc pc;
  pc.on_bus([&] {
    sim::render_field(c.blobs.data(), static_cast<std::int16_t>(c.blobs.size()), c.bandwidth);
  });
  if (c.at_pixel >= 0) {
    EXPECT_EQ(pixel(pc.machine(), c.x, c.y), c.at_pixel);
  }
  for (int y = 0; y < 199; ++y)
    for (int x = 0; x < 319; ++x) {
      const int p = pixel(pc.machine(), x, y);
      ASSERT_GE(p, c.everywhere_min) << x << "," << y;
      ASSERT_LE(p, c.everywhere_max) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Waves, ClosedFormField,
    ::testing::Values(
        FieldCase{"cosine_point_on_its_own_pixel", {{100, 50, 0}}, 8, 100, 50, 107, 0, 107},
        FieldCase{"sine_point_on_its_own_pixel", {{100, 50, 1}}, 8, 100, 50, 0, 0, 107},
        FieldCase{"sine_and_cosine_on_the_pixel", {{7, 9, 1}, {7, 9, 0}}, 8, 7, 9, 61, 0, 107},
        FieldCase{"widest_bandwidth_cosines",
                  {{0, 0, 0}, {318, 198, 0}, {160, 100, 0}},
                  32767,
                  -1,
                  -1,
                  -1,
                  107,
                  107},
        FieldCase{"widest_bandwidth_sines",
                  {{0, 0, 1}, {318, 198, 1}, {160, 100, 1}},
                  32767,
                  -1,
                  -1,
                  -1,
                  0,
                  1},
        FieldCase{"negative_bandwidth_on_the_pixel", {{7, 9, 1}, {7, 9, 0}}, -8, 7, 9, 61, 0, 107}),
    [](const auto& info) { return std::string(info.param.name); });

// With one sine and one cosine point, the sine wave's sign shows in the mean.
TEST(FieldBandwidth, ANegativeBandwidthTurnsTheSineWavesOnly) {
  const std::vector<Blob> blobs = {{100, 100, 1}, {100, 100, 0}};
  for (std::int16_t bandwidth : {8, -8}) {
    testing_pc::VirtualPc pc;
    pc.on_bus([&] { sim::render_field(blobs.data(), 2, bandwidth); });
    // At distance 12: sin(1.5) = 0.997, cos(1.5) = 0.0707.
    const double mean = (std::sin(12.0 / bandwidth) + std::cos(12.0 / bandwidth)) / 2;
    EXPECT_EQ(pixel(pc.machine(), 112, 100), static_cast<int>(128 * std::abs(std::sin(mean))))
        << "bandwidth " << bandwidth;
  }
}

TEST(FieldBandwidth, ANegativeCountPaintsZeroAndReadsNoRecord) {
  testing_pc::VirtualPc pc;
  pc.machine().video_memory().fill(9);
  pc.on_bus([] { sim::render_field(nullptr, -3, 8); });
  for (int y = 0; y < 199; ++y)
    for (int x = 0; x < 319; ++x) ASSERT_EQ(pixel(pc.machine(), x, y), 0);
}

TEST(FieldPainting, StoresEveryPixelOnceInRowOrderAndLeavesTheLastColumnAndRow) {
  testing_pc::VirtualPc pc;
  std::vector<std::uint32_t> stores;
  pc.machine().set_store_trace(&stores);
  const Blob blob{10, 10, 0};
  pc.on_bus([&] { sim::render_field(&blob, 1, 8); });
  ASSERT_EQ(stores.size(), 319u * 199u);
  std::size_t k = 0;
  for (std::uint32_t y = 0; y < 199; ++y)
    for (std::uint32_t x = 0; x < 319; ++x) ASSERT_EQ(stores[k++], 0xA0000 + y * 320 + x);
}

// --- the scatter ---

TEST(Scatter, TakesThreeDrawsPerPointInOrder) {
  // Seed 1 gives 16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212 from the standard's
  // generator: x = 319 * r1 / 32768, y = 199 * r2 / 32768, sine when 1000 * r3 / 32768 >= 500.
  testing_pc::VirtualPc pc;
  Blob blobs[3] = {};
  pc.on_bus([&] {
    runtime::srand(1);
    sim::scatter_blobs(blobs, 3);
  });
  EXPECT_EQ(blobs[0].x, 163);
  EXPECT_EQ(blobs[0].y, 34);
  EXPECT_EQ(blobs[0].is_sine, 0);  // q = 308
  EXPECT_EQ(blobs[1].x, 170);
  EXPECT_EQ(blobs[1].y, 188);
  EXPECT_EQ(blobs[1].is_sine, 0);  // q = 171
  EXPECT_EQ(blobs[2].x, 224);
  EXPECT_EQ(blobs[2].y, 45);
  EXPECT_EQ(blobs[2].is_sine, 0);  // q = 494, just short of 500
}

TEST(Scatter, MapsEveryDrawIntoTheScreenAndHalvesTheKinds) {
  testing_pc::VirtualPc pc;
  std::vector<Blob> blobs(sim::max_blob_count);
  std::vector<std::int16_t> draws;
  pc.on_bus([&] {
    runtime::srand(4321);
    for (int i = 0; i < 3 * sim::max_blob_count; ++i) draws.push_back(runtime::rand());
    runtime::srand(4321);
    sim::scatter_blobs(blobs.data(), sim::max_blob_count);
  });
  int sines = 0;
  for (int i = 0; i < sim::max_blob_count; ++i) {
    const Blob& b = blobs[i];
    ASSERT_TRUE(b.x >= 0 && b.x <= 318 && b.y >= 0 && b.y <= 198) << i;
    ASSERT_EQ(b.is_sine, draws[3 * i + 2] >= 16384 ? 1 : 0) << i;
    sines += b.is_sine;
  }
  EXPECT_NEAR(sines, sim::max_blob_count / 2, 200);
}

TEST(Scatter, ANonPositiveCountWritesNothing) {
  testing_pc::VirtualPc pc;
  pc.on_bus([] {
    sim::scatter_blobs(nullptr, 0);
    sim::scatter_blobs(nullptr, -5);
  });
}

// --- the rounding points: whole pictures rarely show them, single steps do ---

TEST(FieldPrecision, TheSumIsAddedInExtendedPrecisionThenRounded) {
  // 1 + (2^-53 + 2^-66) in 80 bits rounds to 1 + 2^-53, half-way between two doubles, and the
  // tie goes to even: the sum stays 1. Added as doubles it lies above half-way: 1 + 2^-52.
  const runtime::extended wave =
      runtime::extended(std::ldexp(1.0, -53)) + runtime::extended(std::ldexp(1.0, -66));
  EXPECT_EQ(sim::add_wave(1.0, wave), 1.0);
  volatile double wave_as_double = static_cast<double>(wave);
  EXPECT_EQ(1.0 + wave_as_double, 1.0 + std::ldexp(1.0, -52)) << "the double-only path differs";
}

TEST(FieldPrecision, TheArgumentIsDividedInExtendedPrecisionThenRounded) {
  // A root just below a double's half-way point: rounding it to a double first loses the bits
  // that decide the quotient's rounding.
  // 3 + 2^-52 + 2^-62 divided by 3 is 1 + 0.334 * 2^-52: 1. As a double the root rounds up to
  // 3 + 2^-51, and its third to 1 + 2^-52.
  const runtime::extended root = runtime::extended(3) + runtime::extended(std::ldexp(1.0, -52)) +
                                 runtime::extended(std::ldexp(1.0, -62));
  const double extended = sim::wave_argument(root, 3);
  const double doubles = static_cast<double>(root) / 3.0;
  EXPECT_EQ(doubles, 1.0 + std::ldexp(1.0, -52));
  EXPECT_EQ(extended, 1.0);
}

TEST(FieldPrecision, TheColourIsTruncatedTowardZero) {
  EXPECT_EQ(sim::colour_index(0.5), 61);   // 128 sin 0.5 = 61.37
  EXPECT_EQ(sim::colour_index(-0.5), 61);  // the absolute value
  EXPECT_EQ(sim::colour_index(1.0), 107);
  EXPECT_EQ(sim::colour_index(-0.0), 0);
  EXPECT_EQ(sim::mean_wave(0.0, -4), 0.0);
  EXPECT_TRUE(std::signbit(sim::mean_wave(0.0, -4))) << "0 / -n is -0";
}

}  // namespace
