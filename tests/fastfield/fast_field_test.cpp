// The fast path against the faithful loop over the field's cases, with every kernel this
// processor runs: each pixel's faithful mean (FSQRT, FSIN, FCOS, every rounding of the program's)
// lies within the bound of the fast path's mean, an index the bound decides is the faithful one,
// and the pictures painted are the same pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fastfield/error_bound.h"
#include "fastfield/fast_field.h"
#include "fastfield/painting.h"
#include "pc_fixture.h"
#include "runtime/math.h"
#include "runtime/random.h"
#include "sim/blob_field.h"

namespace {

struct FieldCase {
  std::uint16_t seed;
  std::int16_t points;
  std::int16_t bandwidth;
};

std::string case_name(const ::testing::TestParamInfo<FieldCase>& info) {
  const FieldCase& c = info.param;
  const std::string bandwidth =
      c.bandwidth < 0 ? "minus" + std::to_string(-int{c.bandwidth}) : std::to_string(c.bandwidth);
  return "seed" + std::to_string(c.seed) + "_points" + std::to_string(c.points) + "_bandwidth" +
         bandwidth;
}

std::vector<const fastfield::Kernel*> kernels() {
  const fastfield::Kernel* found[3];
  const int n = fastfield::available_kernels(found);
  return {found, found + n};
}

// The faithful loop's mean of one pixel, step by step as the program takes it.
double faithful_mean(const std::vector<sim::Blob>& blobs, std::int16_t bandwidth,
                     std::int32_t column, std::int32_t row) {
  double sum = +0.0;
  for (const sim::Blob& blob : blobs) {
    const std::int32_t dx = column - blob.x, dy = row - blob.y;
    const runtime::extended root = runtime::sqrt(static_cast<double>(dx * dx + dy * dy));
    const double argument = sim::wave_argument(root, bandwidth);
    sum = sim::add_wave(sum, blob.is_sine ? runtime::sin(argument) : runtime::cos(argument));
  }
  return sim::mean_wave(sum, static_cast<std::int16_t>(blobs.size()));
}

std::vector<sim::Blob> scattered(const FieldCase& c) {
  testing_pc::VirtualPc pc;
  std::vector<sim::Blob> blobs(c.points);
  pc.on_bus([&] {
    runtime::srand(c.seed);
    sim::scatter_blobs(blobs.data(), c.points);
  });
  return blobs;
}

class FastField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FastField, EveryFaithfulMeanLiesWithinItsBound) {
  const FieldCase& c = GetParam();
  const std::vector<sim::Blob> blobs = scattered(c);
  std::vector<double> faithful(fastfield::row_width * sim::field_rows);
  for (std::int32_t row = 0; row < sim::field_rows; ++row)
    for (std::int32_t column = 0; column < sim::field_columns; ++column)
      faithful[row * fastfield::row_width + column] =
          faithful_mean(blobs, c.bandwidth, column, row);

  const std::size_t size = fastfield::row_width * sim::field_rows;
  for (const fastfield::Kernel* kernel : kernels()) {
    // The arguments from the field's table and computed by the kernel are the same bits, and so
    // is everything after them.
    std::vector<double> means(size), bounds(size), direct_means(size), direct_bounds(size);
    fastfield::field_means(*kernel, blobs.data(), c.points, c.bandwidth, true, means.data(),
                           bounds.data());
    fastfield::field_means(*kernel, blobs.data(), c.points, c.bandwidth, false, direct_means.data(),
                           direct_bounds.data());
    EXPECT_EQ(std::memcmp(means.data(), direct_means.data(), size * sizeof(double)), 0)
        << kernel->name;
    EXPECT_EQ(std::memcmp(bounds.data(), direct_bounds.data(), size * sizeof(double)), 0)
        << kernel->name;
    int outside = 0;
    long undecided = 0;
    double largest_share = 0;  // of the bound, the largest distance met
    for (std::int32_t row = 0; row < sim::field_rows; ++row) {
      for (std::int32_t column = 0; column < sim::field_columns; ++column) {
        const std::size_t at = row * fastfield::row_width + column;
        const double exact = faithful[at];
        const double distance = std::fabs(exact - means[at]);
        largest_share = std::max(largest_share, distance / bounds[at]);
        if (!(distance <= bounds[at]) && outside++ < 5)
          ADD_FAILURE() << kernel->name << " (" << column << ", " << row << "): faithful "
                        << std::hexfloat << exact << ", fast " << means[at] << " within "
                        << bounds[at];
        const int index = fastfield::decided_index(means[at], bounds[at]);
        if (index < 0)
          ++undecided;
        else
          EXPECT_EQ(index, sim::colour_index(exact))
              << kernel->name << " (" << column << ", " << row << ")";
      }
    }
    EXPECT_EQ(outside, 0) << kernel->name;
    std::printf("%s: largest distance %.3f of the bound, %ld pixels left to the faithful loop\n",
                kernel->name, largest_share, undecided);
  }
}

TEST_P(FastField, PaintsThePicturesOfTheFaithfulLoop) {
  const FieldCase& c = GetParam();
  const std::vector<sim::Blob> blobs = scattered(c);
  testing_pc::VirtualPc faithful_pc;
  ASSERT_EQ(setenv("LAVALAMP_FIELD", "faithful", 1), 0);
  faithful_pc.on_bus([&] { sim::render_field(blobs.data(), c.points, c.bandwidth); });
  ASSERT_EQ(unsetenv("LAVALAMP_FIELD"), 0);
  // Each kernel on the painting thread alone, and the best one with its rows computed ahead by
  // four threads.
  std::vector<std::pair<const fastfield::Kernel*, int>> ways;
  for (const fastfield::Kernel* kernel : kernels()) ways.emplace_back(kernel, 1);
  ways.emplace_back(&fastfield::best_kernel(), 4);
  for (const auto& [kernel, threads] : ways) {
    testing_pc::VirtualPc pc;
    pc.on_bus([&] {
      fastfield::paint_field_with(*kernel, blobs.data(), c.points, c.bandwidth, threads);
    });
    int differing = 0;
    for (std::uint16_t i = 0; i < 320 * 200; ++i) {
      const int fast = pc.machine().video_memory().load(i);
      const int expected = faithful_pc.machine().video_memory().load(i);
      if (fast != expected && differing++ < 5)
        ADD_FAILURE() << kernel->name << " on " << threads << " threads, pixel (" << i % 320 << ", "
                      << i / 320 << "): " << fast << ", faithfully " << expected;
    }
    EXPECT_EQ(differing, 0) << kernel->name << " on " << threads << " threads";
  }
}

// The differential harness's cases (tests/extended, tests/perf), single points at the narrowest
// bandwidths, whose arguments reach 374 and whose bound the argument's rounding dominates, and a
// thousand points.
INSTANTIATE_TEST_SUITE_P(
    Cases, FastField,
    ::testing::Values(FieldCase{1, 1, 1}, FieldCase{2024, 1, -32768}, FieldCase{7, 2, -5},
                      FieldCase{31337, 3, 32767}, FieldCase{65535, 4, 1000}, FieldCase{42, 5, 100},
                      FieldCase{1234, 7, 3}, FieldCase{8, 8, 8}, FieldCase{99, 10, -5},
                      FieldCase{2024, 10, 8}, FieldCase{500, 13, 1}, FieldCase{3, 16, -32768},
                      FieldCase{77, 25, 3}, FieldCase{1, 50, 8}, FieldCase{65535, 100, -5},
                      FieldCase{31337, 64, 1}, FieldCase{1234, 3, 1}, FieldCase{99, 4, -1},
                      FieldCase{31337, 5, 13}, FieldCase{2024, 6, -37}, FieldCase{65535, 7, 200},
                      FieldCase{500, 8, 32767}, FieldCase{42, 9, -32768}, FieldCase{77, 25, 5},
                      FieldCase{3, 16, -16}, FieldCase{5, 1, -1}, FieldCase{6, 1, 2},
                      FieldCase{9, 2, 1}, FieldCase{4, 1000, 8}),
    case_name);

TEST(FastFieldSetting, FaithfulLeavesThePaintingToTheLoop) {
  const std::vector<sim::Blob> blobs = scattered({1, 3, 8});
  ASSERT_EQ(setenv("LAVALAMP_FIELD", "faithful", 1), 0);
  testing_pc::VirtualPc pc;
  bool painted = true;
  pc.on_bus([&] { painted = fastfield::paint_field(blobs.data(), 3, 8); });
  ASSERT_EQ(unsetenv("LAVALAMP_FIELD"), 0);
  EXPECT_FALSE(painted);
  pc.on_bus([&] { painted = fastfield::paint_field(blobs.data(), 3, 8); });
  EXPECT_TRUE(painted);
  // Counts below 1 and a bandwidth of 0 are the faithful loop's too.
  pc.on_bus([&] { painted = fastfield::paint_field(blobs.data(), -3, 8); });
  EXPECT_FALSE(painted);
  pc.on_bus([&] { painted = fastfield::paint_field(blobs.data(), 3, 0); });
  EXPECT_FALSE(painted);
  // So is a table with a point outside the field, which the program never scatters.
  for (const sim::Blob outside :
       {sim::Blob{319, 5, 1}, sim::Blob{-1, 5, 0}, sim::Blob{5, 199, 1}}) {
    std::vector<sim::Blob> table = blobs;
    table[1] = outside;
    pc.on_bus([&] { painted = fastfield::paint_field(table.data(), 3, 8); });
    EXPECT_FALSE(painted) << outside.x << ", " << outside.y;
  }
}

}  // namespace
