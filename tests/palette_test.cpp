// The red ramp and its rotation, read back from the emulated DAC.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "pc_fixture.h"
#include "ramp_fixture.h"
#include "sim/palette.h"

namespace {

std::array<std::uint8_t, 256> reds(pc::Machine& machine) {
  std::array<std::uint8_t, 256> r{};
  const pc::Palette palette = machine.dac().palette();
  for (int i = 0; i < 256; ++i) r[i] = palette[i].red;
  return r;
}

std::array<std::uint8_t, 256> rotated(const std::array<std::uint8_t, 256>& ramp, int steps) {
  std::array<std::uint8_t, 256> r{};
  for (int i = 0; i < 256; ++i) r[i] = ramp[((i - steps) % 256 + 256) % 256];
  return r;
}

TEST(PaletteRamp, HoldsTheTabulatedRedRamp) {
  testing_pc::VirtualPc pc;
  pc.machine().dac().load([] {
    pc::Palette p;
    p.fill({5, 6, 7});
    return p;
  }());
  pc.on_bus([] { sim::build_palette_ramp(); });
  const auto ramp = reds(pc.machine());
  EXPECT_EQ(ramp, testing_pc::expected_ramp());
  EXPECT_EQ(std::accumulate(ramp.begin(), ramp.end(), 0), 10136);
  EXPECT_EQ(std::count(ramp.begin(), ramp.end(), 63), 0);
  for (const pc::Rgb6& entry : pc.machine().dac().palette()) {
    EXPECT_EQ(entry.green, 0);
    EXPECT_EQ(entry.blue, 0);
  }
}

// The peak of 62 exists only because the sine's result is kept in 80 bits: in doubles the same
// formula reaches 63 at entry 64.
TEST(PaletteRamp, ThePeakOf62NeedsExtendedPrecision) {
  const double argument = static_cast<double>(64.0L / 256.0f * 6.2831853);
  const double in_doubles = std::sin(argument) * 63.0;
  EXPECT_EQ(static_cast<int>(in_doubles), 63);
  EXPECT_EQ(testing_pc::expected_ramp()[64], 62);
}

TEST(PaletteRotation, OneStepMovesEveryRedOnePlaceUp) {
  testing_pc::VirtualPc pc;
  std::vector<pc::PortAccess> trace;
  pc.on_bus([&] {
    sim::build_palette_ramp();
    pc.machine().set_port_trace(&trace);
    sim::rotate_palette_once();
    pc.machine().set_port_trace(nullptr);
  });
  const auto after = reds(pc.machine());
  EXPECT_EQ(after, rotated(testing_pc::expected_ramp(), 1));
  EXPECT_EQ(after[0], 1) << "entry 0 gets the old entry 255, not what quarter 1 wrote there";
  EXPECT_EQ(after[1], 0);
  EXPECT_EQ(after[129], 0);
  EXPECT_EQ(after[72], 62);
  EXPECT_EQ(after[73], 61);

  int data_reads = 0, data_writes = 0, nonzero_green_blue = 0;
  int component = 0;
  for (const pc::PortAccess& a : trace) {
    if (a.port == 0x3C8) component = 0;
    if (a.port != 0x3C9) continue;
    if (a.kind == pc::PortAccess::Kind::in) {
      ++data_reads;
    } else {
      ++data_writes;
      if (component != 0 && a.value != 0) ++nonzero_green_blue;
      component = (component + 1) % 3;
    }
  }
  EXPECT_EQ(data_reads, 256 * 3) << "256 entries read back, three bytes each";
  EXPECT_EQ(data_writes, 256 * 3);
  EXPECT_EQ(nonzero_green_blue, 0);
}

TEST(PaletteRotation, After128StepsThePaletteIsTheRampAgain) {
  testing_pc::VirtualPc pc;
  pc.on_bus([] {
    sim::build_palette_ramp();
    for (int i = 0; i < 128; ++i) sim::rotate_palette_once();
  });
  EXPECT_EQ(reds(pc.machine()), testing_pc::expected_ramp());
}

// Each quarter is written right after its retrace begins; what the frame of each retrace shows.
TEST(PaletteRotation, EachQuarterBeginsAtItsOwnRetrace) {
  testing_pc::VirtualPc pc;
  std::vector<std::array<std::uint8_t, 256>> at_retrace;
  std::vector<pc::Nanos> times;
  pc.machine().set_retrace_listener([&](std::int64_t) {
    at_retrace.push_back(reds(pc.machine()));
    times.push_back(pc.clock().now());
  });
  pc.on_bus([] {
    sim::build_palette_ramp();
    sim::rotate_palette_once();
  });
  const auto ramp = testing_pc::expected_ramp();
  const auto step = rotated(ramp, 1);
  ASSERT_EQ(at_retrace.size(), 4u) << "one step spans four retraces";
  // Entries that already hold their new red at the start of each retrace: none, then quarter 1
  // (192..255), then quarters 1 and 2 (128..255), then 64..255.
  for (int q = 0; q < 4; ++q) {
    const int moved_from = 256 - 64 * q;
    for (int i = 0; i < 256; ++i) {
      const auto expected = i >= moved_from ? step[i] : ramp[i];
      ASSERT_EQ(at_retrace[q][i], expected) << "retrace " << q << " entry " << i;
    }
  }
  for (std::size_t i = 1; i < times.size(); ++i)
    EXPECT_NEAR(double(times[i] - times[i - 1]), 800.0 * 449 / 25.175e6 * 1e9, 1.0);
}

}  // namespace
