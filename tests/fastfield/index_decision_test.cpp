// The index a mean and its bound decide, against the x87's own: around every place where the
// index changes, and over random means and bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fastfield/painting.h"
#include "sim/blob_field.h"

namespace {

TEST(IndexDecision, AroundEveryChangeOfIndexIsTheX87sOrUndecided) {
  int decided = 0;
  for (int k = 1; k <= 107; ++k) {
    const double boundary = std::asin(k / 128.0);
    for (const double step : {0x1p-52, 0x1p-44, 0x1p-40, 0x1p-36}) {
      double mean = boundary - 2000 * step;
      for (int i = 0; i < 4000; ++i, mean += step) {
        for (const double sign : {1.0, -1.0}) {
          const int index = fastfield::decided_index(sign * mean, 0.0);
          if (index < 0) continue;
          ++decided;
          ASSERT_EQ(index, sim::colour_index(sign * mean)) << std::hexfloat << sign * mean;
        }
      }
      // The x87's index only grows across the boundary.
      int previous = 0;
      for (double m = boundary - 2000 * step; m < boundary + 2000 * step; m += step) {
        const int index = sim::colour_index(m);
        ASSERT_GE(index, previous) << std::hexfloat << m;
        ASSERT_EQ(index, sim::colour_index(-m));
        previous = index;
      }
    }
  }
  EXPECT_GT(decided, 107 * 4 * 4000);
}

TEST(IndexDecision, AnyMeanWithinTheBoundHasTheDecidedIndex) {
  std::mt19937_64 random(25);
  std::uniform_real_distribution<double> means(-1.0, 1.0);
  std::uniform_real_distribution<double> exponents(-60.0, -8.0);
  long decided = 0;
  for (int i = 0; i < 200000; ++i) {
    const double mean = means(random);
    const double bound = std::exp2(exponents(random));
    const int index = fastfield::decided_index(mean, bound);
    if (index < 0) continue;
    ++decided;
    for (const double at : {mean - bound, mean + bound, mean})
      ASSERT_EQ(index, sim::colour_index(at)) << std::hexfloat << mean << " within " << bound;
  }
  EXPECT_GT(decided, 100000);
  // Beyond the means' range or with no bound to speak of, nothing is decided.
  EXPECT_EQ(fastfield::decided_index(1.5, 0.0), -1);
  EXPECT_EQ(fastfield::decided_index(0.5, NAN), -1);
  EXPECT_EQ(fastfield::decided_index(NAN, 0.0), -1);
}

}  // namespace
