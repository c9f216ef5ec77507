// Whole runs of the program against pictures worked out without its code: for each fixed case the
// video memory's 64,000 bytes and the DAC's 768 bytes when the key is taken, as FNV-1a hashes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "pc_fixture.h"

namespace {

struct GoldenCase {
  const char* name;
  int points;
  int bandwidth;
  std::int64_t calendar_second;
  int steps;  // rotation steps before the key
  std::uint64_t video_memory_hash;
  std::uint64_t dac_hash;
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.name;
}

// Worked out once by tests/golden/lamp_pictures.py, which reimplements the generator, the seed,
// the scatter, the field, the ramp and the rotation in numpy's extended precision. The test
// golden_pictures_agree_with_their_computation runs it and fails unless it prints exactly
// these lines; keep one case a line.
// clang-format off
constexpr GoldenCase golden_cases[] = {
{"ReadmeExample", 10, 8, 1700000000, 128, 0x486E651AEF858D46, 0x7AFD23E4C0AECA05},
{"OnePointNoStep", 1, 8, 1700000000, 0, 0xAA3E4AB676DCBBED, 0x7AFD23E4C0AECA05},
{"NegativeBandwidth", 10, -8, 1700000000, 1, 0x6702624DE2A4B9F5, 0xDEE4C922279D6145},
{"HundredPoints", 100, 20, 1234567890, 3, 0xDD6F3554BD6F8746, 0x13F9CA2FFFAD1FA5},
{"StepsPastAWholeCycle", 5, 1, 1700000001, 200, 0x87B668B82484F51D, 0x907BAAC10269B285},
};
// clang-format on

std::uint64_t fnv1a64(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001B3u;
  }
  return hash;
}

// Types the two answers, presses a key during the last wanted step and keeps the screen and the
// DAC as the program leaves them at the switch back to text mode.
class GoldenRun : public pc::DisplayHost {
 public:
  GoldenRun(testing_pc::VirtualPc& pc, int steps) : pc_(pc) {
    pc.machine().set_display(this);
    if (steps == 0) pc.machine().keyboard().press({' ', 0x39});
    pc.machine().set_retrace_listener([this, steps](std::int64_t) {
      if (++retraces == 4 * steps) pc_.machine().keyboard().press({' ', 0x39});
    });
  }
  void video_mode_changed(pc::VideoMode mode) override {
    if (mode != pc::VideoMode::text_80x25) return;
    pc_.machine().video_memory().copy_screen(pixels);
    const pc::Palette palette = pc_.machine().dac().palette();
    for (std::size_t i = 0; i < palette.size(); ++i) {
      dac[3 * i] = palette[i].red;
      dac[3 * i + 1] = palette[i].green;
      dac[3 * i + 2] = palette[i].blue;
    }
  }

  int retraces = 0;
  pc::ScreenPixels pixels{};
  std::array<std::uint8_t, 768> dac{};

 private:
  testing_pc::VirtualPc& pc_;
};

class GoldenPicture : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenPicture, VideoMemoryAndDacAreTheIndependentlyComputedOnes) {
  const GoldenCase& c = GetParam();
  testing_pc::VirtualPc pc(
      {.input = std::to_string(c.points) + "\n" + std::to_string(c.bandwidth) + "\n",
       .calendar_epoch = c.calendar_second});
  GoldenRun run(pc, c.steps);
  ASSERT_EQ(pc.run_program(), 0) << pc.console().errors();
  EXPECT_EQ(run.retraces, 4 * c.steps) << "four retraces a step";
  EXPECT_EQ(fnv1a64(run.pixels.data(), run.pixels.size()), c.video_memory_hash);
  EXPECT_EQ(fnv1a64(run.dac.data(), run.dac.size()), c.dac_hash);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenPicture, ::testing::ValuesIn(golden_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
