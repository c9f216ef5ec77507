// Whole pictures of the field as the program paints them (FSQRT, FSIN and FCOS on x86) against
// pictures computed here with sqrtl, sinl and cosl, rounded to a double at the same points.
// Each picture is painted twice: with the fast path and with the faithful loop alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc_fixture.h"
#include "runtime/random.h"
#include "sim/blob_field.h"

namespace {

using Screen = std::vector<std::uint8_t>;

// Rounded to a double: the argument of sqrt (exact here), each wave argument, the sum after every
// addition and the mean. Everything else in the 80-bit format.
Screen reference_field(const std::vector<sim::Blob>& blobs, std::int16_t bandwidth) {
  Screen screen(320 * 200, 0);
  const auto count = static_cast<std::int16_t>(blobs.size());
  for (std::int32_t y = 0; y < 199; ++y) {
    for (std::int32_t x = 0; x < 319; ++x) {
      double sum = 0.0;
      for (const sim::Blob& b : blobs) {
        const std::int32_t dx = x - b.x, dy = y - b.y;
        const long double root = sqrtl(static_cast<double>(dx * dx + dy * dy));
        const volatile double argument = static_cast<double>(root / bandwidth);
        const long double wave = b.is_sine ? sinl(argument) : cosl(argument);
        sum = static_cast<double>(static_cast<long double>(sum) + wave);
      }
      const volatile double mean = static_cast<double>(static_cast<long double>(sum) / count);
      const auto n = static_cast<std::int16_t>(static_cast<std::int64_t>(sinl(mean) * 128.0L));
      screen[y * 320 + x] = static_cast<std::uint8_t>(n < 0 ? -n : n);
    }
  }
  return screen;
}

struct FieldCase {
  std::uint16_t seed;
  std::int16_t count;
  std::int16_t bandwidth;
};

class FieldFidelity : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldFidelity, PaintsTheIndicesOfTheCLibraryPath) {
  const FieldCase& c = GetParam();
  // With the fast path, and with the faithful loop alone.
  for (const char* path : {"fast", "faithful"}) {
    ASSERT_EQ(setenv("LAVALAMP_FIELD", path, 1), 0);
    testing_pc::VirtualPc pc;
    std::vector<sim::Blob> blobs(c.count);
    pc.on_bus([&] {
      runtime::srand(c.seed);
      sim::scatter_blobs(blobs.data(), c.count);
      sim::render_field(blobs.data(), c.count, c.bandwidth);
    });
    ASSERT_EQ(unsetenv("LAVALAMP_FIELD"), 0);
    const Screen expected = reference_field(blobs, c.bandwidth);
    int differing = 0;
    for (std::uint16_t i = 0; i < 320 * 200; ++i) {
      const int painted = pc.machine().video_memory().load(i);
      if (painted != expected[i] && differing++ < 5)
        ADD_FAILURE() << path << " pixel (" << i % 320 << ", " << i / 320 << "): " << painted
                      << ", not " << int{expected[i]};
    }
    EXPECT_EQ(differing, 0) << path;
  }
}

std::string case_name(const ::testing::TestParamInfo<FieldCase>& info) {
  const FieldCase& c = info.param;
  const std::string bandwidth =
      c.bandwidth < 0 ? "minus" + std::to_string(-int{c.bandwidth}) : std::to_string(c.bandwidth);
  return "seed" + std::to_string(c.seed) + "_points" + std::to_string(c.count) + "_bandwidth" +
         bandwidth;
}

// Sine and cosine points mixed; narrow, wide and negative bandwidths, the extremes of the 16-bit
// range included; sums of up to 25 waves.
INSTANTIATE_TEST_SUITE_P(SeedsCountsBandwidths, FieldFidelity,
                         ::testing::Values(FieldCase{1, 1, 8}, FieldCase{7, 2, -8},
                                           FieldCase{1234, 3, 1}, FieldCase{99, 4, -1},
                                           FieldCase{31337, 5, 13}, FieldCase{2024, 6, -37},
                                           FieldCase{65535, 7, 200}, FieldCase{500, 8, 32767},
                                           FieldCase{42, 9, -32768}, FieldCase{8, 10, 8},
                                           FieldCase{77, 25, 5}, FieldCase{3, 16, -16}),
                         case_name);

}  // namespace
