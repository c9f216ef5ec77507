// The bound's sums against the faithful roundings when the fast waves lie anywhere the wave bound
// allows: each fast wave pushed to the edge of its allowance, above or below the x87's wave, for
// short runs of the field's waves. Where every wave is off by its whole allowance in the same
// direction, only the rounding terms are left to cover the roundings of the sums and the mean, so
// these cases need each of those terms whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "fastfield/error_bound.h"
#include "fastfield/painting.h"
#include "runtime/math.h"
#include "sim/blob_field.h"

namespace {

// The double nearest w + shift that still lies within |shift| of w.
double shifted_wave(long double w, double shift) {
  double d = static_cast<double>(w + shift);
  while (std::fabs(static_cast<long double>(d) - w) > std::fabs(shift))
    d = std::nextafter(d, static_cast<double>(w));
  return d;
}

struct Run {
  std::int16_t bandwidth;
  int length;
};

class BoundTerms : public ::testing::TestWithParam<Run> {};

TEST_P(BoundTerms, CoverTheFaithfulRoundingsOfWavesAtTheEdgeOfTheirAllowance) {
  const auto [bandwidth, length] = GetParam();
  const fastfield::Kernel& kernel = fastfield::best_kernel();
  std::mt19937 random(static_cast<unsigned>(bandwidth * 31 + length));
  long outside = 0, runs = 0;
  double largest_share = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    std::vector<double> d2(length), cosine(length), fast(length), arguments(length);
    // Mostly cosine points near the pixel, whose waves near 1 make the sums grow.
    for (int i = 0; i < length; ++i) {
      const int dx = static_cast<int>(random() % 40), dy = static_cast<int>(random() % 40);
      d2[i] = dx * dx + dy * dy;
      cosine[i] = random() % 4 != 0 ? 1.0 : 0.0;
    }
    kernel.waves(d2.data(), cosine.data(), length, bandwidth, fast.data(), arguments.data());
    std::vector<long double> faithful(length);
    for (int i = 0; i < length; ++i) {
      const double argument = sim::wave_argument(runtime::sqrt(d2[i]), bandwidth);
      faithful[i] = cosine[i] != 0 ? runtime::cos(argument) : runtime::sin(argument);
    }
    double sum = +0.0;
    for (int i = 0; i < length; ++i) sum = sim::add_wave(sum, faithful[i]);
    const double exact = sim::mean_wave(sum, static_cast<std::int16_t>(length));
    for (const double direction : {1.0, -1.0}) {
      fastfield::PixelSums<double> sums;
      for (int i = 0; i < length; ++i) {
        const double allowance = fastfield::argument_error * arguments[i] + fastfield::wave_error;
        fastfield::add_wave(sums, shifted_wave(faithful[i], direction * allowance), arguments[i]);
      }
      double mean, bound;
      fastfield::finish_pixel(sums, length, mean, bound);
      const double distance = std::fabs(exact - mean);
      largest_share = std::max(largest_share, distance / bound);
      ++runs;
      if (!(distance <= bound) && outside++ < 5)
        ADD_FAILURE() << "trial " << trial << ": faithful " << std::hexfloat << exact << ", fast "
                      << mean << " within " << bound;
    }
  }
  EXPECT_EQ(outside, 0);
  std::printf("bandwidth %d, %d waves: %ld runs, largest distance %.3f of the bound\n", bandwidth,
              length, runs, largest_share);
}

INSTANTIATE_TEST_SUITE_P(Runs, BoundTerms,
                         ::testing::Values(Run{32767, 1}, Run{32767, 2}, Run{32767, 3},
                                           Run{32767, 6}, Run{32767, 16}, Run{8, 3}, Run{8, 16},
                                           Run{1, 6}),
                         [](const ::testing::TestParamInfo<Run>& info) {
                           return "bandwidth" + std::to_string(info.param.bandwidth) + "_waves" +
                                  std::to_string(info.param.length);
                         });

}  // namespace

namespace {

// Three waves built so that everything the bound allows before the mean is used to within a
// thousandth of a unit: each faithful wave lies its whole allowance above the fast one, the first
// two sums are tiny, and the last sum rounds up by its most in the faithful arithmetic (a tie to
// 64 bits, then one to 53) and down by its most in the fast one (a tie), just above 0.5, where a
// rounding is worth most against the sum. The means S/3, near 1/6, then round apart, up and down
// by a third of their last place each: only the mean's own rounding term covers that.
struct ThreeWaves {
  double fast[3];
  long double faithful[3];
  double arguments[3];
};

double allowance(double argument) {
  return fastfield::argument_error * argument + fastfield::wave_error;
}

// The largest long double at most `limit`.
long double at_most(long double limit, long double value) {
  while (value > limit) value = std::nextafter(value, -1.0L);
  return value;
}

ThreeWaves sharpest_three_waves() {
  ThreeWaves w{};
  // Tiny first sums: 2^-30 + 2^-54, then 2^-29 + 2^-54, exact in doubles.
  w.fast[0] = 0x1p-30 + 0x1p-54;
  w.fast[1] = 0x1p-30;
  w.faithful[0] = at_most(w.fast[0] + static_cast<long double>(allowance(0)),
                          w.fast[0] + static_cast<long double>(allowance(0)));
  const double sum_1 = sim::add_wave(+0.0, w.faithful[0]);
  const double fast_sum_2 = w.fast[0] + w.fast[1];
  // The faithful second sum: its allowance used, then lowered to end in 2^-65 below 2^-64, so
  // that the third addition lands on a tie of 64 bits.
  const long double most = fast_sum_2 + (static_cast<long double>(sum_1) - w.fast[0]) +
                           static_cast<long double>(allowance(0));
  long double sum_2 = std::floor(std::ldexp(most, 64)) + 0.5L;
  if (sum_2 > std::ldexp(most, 64)) sum_2 -= 1;
  const double faithful_sum_2 = static_cast<double>(std::ldexp(sum_2, -64));
  w.faithful[1] = static_cast<long double>(faithful_sum_2) - sum_1;
  // The third sums: the fast one Y = j 2^-53 just above 0.5 (j even, j = 1 mod 3) reached by a
  // tie 2^-54 above it; the faithful one X = k 2^-53 (k even, k = 2 mod 3) reached from
  // X - 2^-54 - 2^-65, the lowest X whose wave is at least the allowance of argument 0 above.
  std::int64_t j = std::int64_t{1} << 52;
  while (j % 3 != 1) j += 2;
  const double y = std::ldexp(static_cast<double>(j), -53);
  w.fast[2] = (y - fast_sum_2) + 0x1p-54;  // each step exact
  const long double d2 = static_cast<long double>(faithful_sum_2) - fast_sum_2;
  std::int64_t k = j;
  while (k % 3 != 2 || std::ldexp(static_cast<long double>(k - j), -53) - 0x1p-53L - 0x1p-65L - d2 <
                           static_cast<long double>(allowance(0)))
    k += 2;
  const long double x = std::ldexp(static_cast<long double>(k), -53);
  w.faithful[2] = (x - 0x1p-54L) - (faithful_sum_2 + 0x1p-65L);  // each step exact
  // The third wave's allowance just covers it, by way of its argument.
  const long double excess = w.faithful[2] - w.fast[2] - allowance(0);
  w.arguments[2] = static_cast<double>(excess / fastfield::argument_error) * (1 + 0x1p-40);
  return w;
}

TEST(BoundTerms, TheMeansOwnRoundingTermCoversTheMeansRoundingsWhenAllElseIsUsed) {
  const ThreeWaves w = sharpest_three_waves();
  for (const double sign : {1.0, -1.0}) {
    double sum = +0.0;
    fastfield::PixelSums<double> sums;
    for (int i = 0; i < 3; ++i) {
      ASSERT_LE(std::fabs(w.faithful[i] - w.fast[i]), allowance(w.arguments[i])) << i;
      sum = sim::add_wave(sum, sign * w.faithful[i]);
      fastfield::add_wave(sums, sign * w.fast[i], w.arguments[i]);
    }
    const double faithful = sim::mean_wave(sum, 3);
    double mean, bound;
    fastfield::finish_pixel(sums, 3.0, mean, bound);
    const double distance = std::fabs(faithful - mean);
    EXPECT_LE(distance, bound) << std::hexfloat << faithful << ", fast " << mean;
    // The fixture is as sharp as it says: without the mean's own term the bound falls short.
    const double mean_term = fastfield::rounding_error * std::fabs(mean);
    EXPECT_GT(distance, bound - mean_term * (1 + 0x1p-20))
        << "distance " << distance / bound << " of the bound";
    std::printf("3 waves, sign %+.0f: distance %.4f of the bound, %.4f without the mean's term\n",
                sign, distance / bound, distance / (bound - mean_term));
  }
}

}  // namespace
