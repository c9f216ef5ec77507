// Which steps a GIF shows and how long each frame stands; and how large a long GIF will be.
#include "host/capture/gif_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/capture/gif_size_estimate.h"

namespace {

struct FramesCase {
  const char* name;
  int steps;
  int every;
  std::vector<int> shown;  // the steps shown; empty: not listed here
};

void PrintTo(const FramesCase& c, std::ostream* out) {
  *out << c.name;
}

class GifTiming : public ::testing::TestWithParam<FramesCase> {};

TEST_P(GifTiming, EachFrameEndsOnTheHundredthNearestTheEndOfItsLastStep) {
  const FramesCase& c = GetParam();
  const std::vector<int> steps = host::frame_steps(c.steps, c.every);
  const std::vector<int> delays = host::frame_delays_centiseconds(c.steps, c.every);
  if (!c.shown.empty()) {
    EXPECT_EQ(steps, c.shown);
  }
  ASSERT_EQ(delays.size(), steps.size());
  ASSERT_EQ(steps.front(), 0);
  int elapsed = 0;
  for (std::size_t f = 0; f < steps.size(); ++f) {
    if (f > 0) {
      ASSERT_EQ(steps[f] - steps[f - 1], c.every);
    }
    elapsed += delays[f];
    // A step is four frames of the display, 70.086 Hz in mode 13h: 800 dots by 449 lines at
    // 25.175 MHz.
    const int ended = std::min(steps[f] + c.every, c.steps);
    ASSERT_LE(std::abs(elapsed - 400.0 * ended * 800 * 449 / 25.175e6), 0.5) << "after frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, GifTiming,
                         ::testing::Values(FramesCase{"every_step_of_a_cycle", 128, 1, {}},
                                           FramesCase{"every_second_step", 128, 2, {}},
                                           FramesCase{"every_fourth_step", 128, 4, {}},
                                           FramesCase{"a_last_frame_cut_short", 10, 4, {0, 4, 8}},
                                           FramesCase{"one_frame_for_all", 5, 10, {0}},
                                           FramesCase{"many_cycles", 100000, 7, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifTiming, AWholeCycleLastsAsLongHoweverItIsCut) {
  auto total = [](int every) {
    const auto delays = host::frame_delays_centiseconds(128, every);
    int sum = 0;
    for (const int d : delays) sum += d;
    return sum;
  };
  EXPECT_EQ(total(1), 731);  // 128 steps of 4 frames at 70.086 Hz: 7.3053 s
  EXPECT_EQ(total(2), 731);
  EXPECT_EQ(total(4), 731);
  EXPECT_EQ(total(3), 731);
}

TEST(GifSizeEstimate, JudgesTheRestByTheLaterFramesAndSpeaksOnlyPast100MB) {
  host::GifSizeEstimate estimate(10'001);
  estimate.frame_written(1, 50'000);  // the whole first frame, with the file's header
  EXPECT_EQ(estimate.told_if_large(), "");
  estimate.frame_written(3, 70'000);  // two later frames of 10 kB
  EXPECT_EQ(estimate.bytes(), 50'000 + 10'000 * 10'000);
  EXPECT_EQ(estimate.told_if_large(), ", about 100 MB");

  host::GifSizeEstimate smaller(9'001);
  smaller.frame_written(1, 50'000);
  smaller.frame_written(3, 70'000);
  EXPECT_EQ(smaller.told_if_large(), "") << "90 MB";

  host::GifSizeEstimate huge(100'000);
  huge.frame_written(1, 60'000);
  huge.frame_written(129, 60'000 + 128 * 37'000);
  EXPECT_EQ(huge.told_if_large(), ", about 3.7 GB");
  huge.frame_written(100'000, 3'700'000'000);
  EXPECT_EQ(huge.bytes(), 3'700'000'000) << "once written, the size itself";
}

}  // namespace
