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
