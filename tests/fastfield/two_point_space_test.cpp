// Every pixel two points can make, at a bandwidth: its two waves come from two squared distances
// dx^2 + dy^2 (|dx| <= 318, |dy| <= 198: 27,641 values) and two kinds, added in table order, so
// every ordered pair of (distance, kind) is a pixel some two-point field may hold. For each of the
// 3.06 billion pairs the faithful mean (FSQRT, FSIN, FCOS and the program's roundings) lies within
// the fast path's bound, and an index the bound decides is the faithful one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fastfield/error_bound.h"
#include "fastfield/painting.h"
#include "runtime/math.h"
#include "sim/blob_field.h"

namespace {

// The least double mean from which the faithful index is at least k, for k = 0..108, by bisection
// over the doubles of [0, 1] (the index grows with the mean; index_decision_test checks it
// around every one of these).
std::vector<double> faithful_index_starts() {
  std::vector<double> starts(109, 0.0);
  const auto index_of = [](std::uint64_t bits) {
    double m;
    std::memcpy(&m, &bits, sizeof m);
    return sim::colour_index(m);
  };
  std::uint64_t one;
  const double top = 1.0;
  std::memcpy(&one, &top, sizeof one);
  for (int k = 1; k <= 107; ++k) {
    std::uint64_t low = 0, high = one;  // index(low) < k <= index(high)
    while (high - low > 1) {
      const std::uint64_t middle = low + (high - low) / 2;
      (index_of(middle) >= k ? high : low) = middle;
    }
    std::memcpy(&starts[k], &high, sizeof high);
  }
  starts[108] = 2.0;
  return starts;
}

struct Waves {
  std::vector<double> fast, arguments;
  std::vector<long double> faithful;
};

Waves all_waves(std::int16_t bandwidth) {
  std::set<std::int32_t> squares;
  for (std::int32_t dx = 0; dx <= 318; ++dx)
    for (std::int32_t dy = 0; dy <= 198; ++dy) squares.insert(dx * dx + dy * dy);
  std::vector<double> d2, cosine;
  for (const bool is_sine : {true, false})
    for (const std::int32_t s : squares) {
      d2.push_back(s);
      cosine.push_back(is_sine ? 0.0 : 1.0);
    }
  const int n = static_cast<int>(d2.size());
  Waves w;
  w.fast.resize(n);
  w.arguments.resize(n);
  const fastfield::Kernel* kernels[3];
  const int kernel_count = fastfield::available_kernels(kernels);
  kernels[0]->waves(d2.data(), cosine.data(), n, bandwidth, w.fast.data(), w.arguments.data());
  // Every kernel computes the same waves, bit for bit.
  for (int k = 1; k < kernel_count; ++k) {
    std::vector<double> other(n), other_arguments(n);
    kernels[k]->waves(d2.data(), cosine.data(), n, bandwidth, other.data(), other_arguments.data());
    EXPECT_EQ(std::memcmp(other.data(), w.fast.data(), n * sizeof(double)), 0) << kernels[k]->name;
    EXPECT_EQ(std::memcmp(other_arguments.data(), w.arguments.data(), n * sizeof(double)), 0)
        << kernels[k]->name;
  }
  for (int i = 0; i < n; ++i) {
    const double argument = sim::wave_argument(runtime::sqrt(d2[i]), bandwidth);
    w.faithful.push_back(cosine[i] != 0 ? runtime::cos(argument) : runtime::sin(argument));
  }
  return w;
}

// A bandwidth, and which quarter of the first waves: the quarters run side by side.
struct SpacePart {
  std::int16_t bandwidth;
  int quarter;
};

class TwoPointSpace : public ::testing::TestWithParam<SpacePart> {};

TEST_P(TwoPointSpace, EveryPairOfWavesHasItsFaithfulMeanWithinTheBound) {
  const std::int16_t bandwidth = GetParam().bandwidth;
  const int quarter = GetParam().quarter;
  const Waves w = all_waves(bandwidth);
  const std::vector<double> starts = faithful_index_starts();
  const auto n = static_cast<std::int32_t>(w.fast.size());
#if defined(__OPTIMIZE__)
  const std::int32_t stride = 1;
#else
  const std::int32_t stride = 61;  // unoptimised (sanitizer) builds take every 61st second wave
#endif
  long outside = 0, wrong = 0, undecided = 0, pairs = 0;
  double largest_share = 0;
  for (std::int32_t i = quarter * n / 4; i < (quarter + 1) * n / 4; ++i) {
    const double first_sum = sim::add_wave(+0.0, w.faithful[i]);
    for (std::int32_t j = i % stride; j < n; j += stride) {
      fastfield::PixelSums<double> sums;
      fastfield::add_wave(sums, w.fast[i], w.arguments[i]);
      fastfield::add_wave(sums, w.fast[j], w.arguments[j]);
      double mean, bound;
      fastfield::finish_pixel(sums, 2.0, mean, bound);
      const double exact = sim::mean_wave(sim::add_wave(first_sum, w.faithful[j]), 2);
      const double distance = std::fabs(exact - mean);
      ++pairs;
      if (distance > bound * 0.5) largest_share = std::max(largest_share, distance / bound);
      if (!(distance <= bound)) {
        if (outside++ < 5)
          ADD_FAILURE() << "waves " << i << " and " << j << ": faithful " << std::hexfloat << exact
                        << ", fast " << mean << " within " << bound;
        continue;
      }
      const int k = fastfield::decided_index(mean, bound);
      if (k < 0) {
        ++undecided;
        continue;
      }
      const double magnitude = std::fabs(exact);
      if (!(starts[k] <= magnitude && magnitude < starts[k + 1]) && wrong++ < 5)
        ADD_FAILURE() << "waves " << i << " and " << j << ": index " << k << " decided for "
                      << std::hexfloat << exact;
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(wrong, 0);
  std::printf(
      "bandwidth %d, quarter %d: %ld pairs, largest distance %.3f of the bound (0: below half), "
      "%ld undecided\n",
      bandwidth, quarter, pairs, largest_share, undecided);
}

// The widest arguments (to 374), a middling and a negative bandwidth, and the narrowest arguments
// (below 0.0115), where the sums' roundings weigh most.
std::vector<SpacePart> space_parts() {
  std::vector<SpacePart> parts;
  for (const std::int16_t bandwidth : {1, 8, -5, 32767})
    for (int quarter = 0; quarter < 4; ++quarter) parts.push_back({bandwidth, quarter});
  return parts;
}

INSTANTIATE_TEST_SUITE_P(Bandwidths, TwoPointSpace, ::testing::ValuesIn(space_parts()),
                         [](const ::testing::TestParamInfo<SpacePart>& info) {
                           const int b = info.param.bandwidth;
                           return (b < 0 ? "minus" + std::to_string(-b) : std::to_string(b)) +
                                  "_quarter" + std::to_string(info.param.quarter);
                         });

}  // namespace
