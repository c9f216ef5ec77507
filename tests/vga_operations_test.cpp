// The VGA operations' traffic on the bus, and what the emulated adapter makes of it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "hw/ports.h"
#include "pc/crt_timing.h"
#include "pc_fixture.h"
#include "vga/vga.h"

namespace {

using pc::PortAccess;
using Kind = PortAccess::Kind;

PortAccess out(std::uint16_t port, std::uint8_t value) {
  return {Kind::out, port, value};
}
PortAccess in(std::uint16_t port, std::uint8_t value) {
  return {Kind::in, port, value};
}

struct TrafficCase {
  const char* name;
  std::function<void()> operation;
  std::vector<PortAccess> expected;
};

class VgaTraffic : public ::testing::TestWithParam<TrafficCase> {};

TEST_P(VgaTraffic, MakesExactlyThePortAccessesInOrder) {
  testing_pc::VirtualPc pc;
  pc.machine().dac().load([] {
    pc::Palette p{};
    p[7] = {10, 20, 30};
    return p;
  }());
  std::vector<PortAccess> trace;
  pc.machine().set_port_trace(&trace);
  pc.on_bus(GetParam().operation);
  EXPECT_EQ(trace, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, VgaTraffic,
    ::testing::Values(
        TrafficCase{"set_palette_entry",
                    [] {
                      vga::set_palette_entry(0x107, {1, 2, 3});
                    },
                    {out(0x3C6, 0xFF), out(0x3C8, 7), out(0x3C9, 1), out(0x3C9, 2), out(0x3C9, 3)}},
        TrafficCase{"get_palette_entry",
                    [] {
                      vga::PaletteEntry e{};
                      vga::get_palette_entry(7, &e);
                    },
                    {out(0x3C6, 0xFF), out(0x3C7, 7), in(0x3C9, 10), in(0x3C9, 20), in(0x3C9, 30)}},
        TrafficCase{
            "set_red_entry",
            [] { vga::set_red_entry(200, 33); },
            {out(0x3C6, 0xFF), out(0x3C8, 200), out(0x3C9, 33), out(0x3C9, 0), out(0x3C9, 0)}},
        TrafficCase{"get_red_entry_of_256_reads_entry_0",
                    [] {
                      std::uint8_t red = 0;
                      vga::get_red_entry(256 + 7, &red);
                    },
                    {out(0x3C6, 0xFF), out(0x3C7, 7), in(0x3C9, 10), in(0x3C9, 20), in(0x3C9, 30)}},
        TrafficCase{"in_vertical_retrace", [] { vga::in_vertical_retrace(); }, {in(0x3DA, 0)}},
        TrafficCase{"put_pixel_uses_no_port", [] { vga::put_pixel(5, 5, 1); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VgaPalette, GetRedEntryDeliversOnlyRedAndGetPaletteEntryAllThree) {
  testing_pc::VirtualPc pc;
  pc.on_bus([] {
    vga::set_palette_entry(9, {10, 20, 30});
    std::uint8_t red = 0;
    vga::get_red_entry(9, &red);
    EXPECT_EQ(red, 10);
    vga::PaletteEntry entry{};
    vga::get_palette_entry(9, &entry);
    EXPECT_EQ(entry.red, 10);
    EXPECT_EQ(entry.green, 20);
    EXPECT_EQ(entry.blue, 30);
    vga::set_red_entry(9, 44);
    vga::get_palette_entry(9, &entry);
    EXPECT_EQ(entry.red, 44);
    EXPECT_EQ(entry.green, 0) << "set_red_entry makes the entry pure red";
    EXPECT_EQ(entry.blue, 0);
  });
}

TEST(VgaDac, AdvancesAfterEveryThirdByteAndKeepsSixBits) {
  testing_pc::VirtualPc pc;
  pc.on_bus([] {
    hw::out(0x3C8, 255);
    for (std::uint8_t v : {1, 2, 3, 4, 5, 0xFF}) hw::out(0x3C9, v);  // entries 255, then 0
    hw::out(0x3C7, 255);
    std::vector<int> read;
    for (int i = 0; i < 6; ++i) read.push_back(hw::in(0x3C9));
    EXPECT_EQ(read, (std::vector<int>{1, 2, 3, 4, 5, 63}));
  });
  // A write cycle cut short by a new address commits nothing.
  pc.on_bus([] {
    hw::out(0x3C8, 3);
    hw::out(0x3C9, 9);
    hw::out(0x3C8, 3);
  });
  EXPECT_EQ(pc.machine().dac().palette()[3], (pc::Rgb6{0, 0, 0}));
}

TEST(VgaPixels, ClipsToTheScreenAndStoresTheLowByte) {
  testing_pc::VirtualPc pc;
  std::vector<std::uint32_t> stores;
  pc.machine().set_store_trace(&stores);
  pc.on_bus([] {
    vga::put_pixel(0, 0, 1);
    vga::put_pixel(319, 199, 2);
    vga::put_pixel(100, 50, 300);
    for (auto [x, y] : {std::pair{-1, 0}, {320, 0}, {0, -1}, {0, 200}, {-32768, 32767}})
      vga::put_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 5);
  });
  EXPECT_EQ(stores,
            (std::vector<std::uint32_t>{0xA0000, 0xA0000 + 63999, 0xA0000 + 50 * 320 + 100}));
  auto& vram = pc.machine().video_memory();
  EXPECT_EQ(vram.load(0), 1);
  EXPECT_EQ(vram.load(63999), 2);
  EXPECT_EQ(vram.load(50 * 320 + 100), 44) << "colour 300 is stored as its low byte";
}

TEST(VgaMode, SwitchToMode13hClearsVideoMemoryToIndexZero) {
  testing_pc::VirtualPc pc;
  pc.machine().video_memory().fill(7);
  pc.on_bus([] { vga::set_video_mode(vga::mode_graphics_320x200); });
  EXPECT_EQ(pc.machine().video_mode(), pc::VideoMode::graphics_320x200);
  pc::ScreenPixels pixels;
  pc.machine().video_memory().copy_screen(pixels);
  for (std::uint8_t p : pixels) ASSERT_EQ(p, 0);
  pc.on_bus([] { vga::set_video_mode(vga::mode_text_80x25); });
  EXPECT_EQ(pc.machine().video_mode(), pc::VideoMode::text_80x25);
}

// --- the retrace, in virtual time ---

TEST(VgaRetrace, FlagReadsOneNotEightDuringTheRetrace) {
  testing_pc::VirtualPc pc;
  pc.clock().advance(pc::crt::retrace_start(0) + 1000);
  pc.on_bus([] { EXPECT_EQ(vga::in_vertical_retrace(), 1); });
}

TEST(VgaRetrace, WaitReturnsAtTheStartOfTheNextRetrace) {
  testing_pc::VirtualPc pc;
  pc.clock().advance(pc::crt::retrace_start(3) - 5'000'000);  // mid-frame
  pc.on_bus([] { vga::wait_for_retrace(); });
  EXPECT_EQ(pc.clock().now(), pc::crt::retrace_start(3));
}

TEST(VgaRetrace, WaitCalledInsideARetraceLetsItPass) {
  testing_pc::VirtualPc pc;
  pc.clock().advance(pc::crt::retrace_start(5) + 10'000);  // 10 us into retrace 5
  pc.on_bus([] { vga::wait_for_retrace(); });
  EXPECT_EQ(pc.clock().now(), pc::crt::retrace_start(6));
}

TEST(VgaRetrace, ConsecutiveWaitsAreOneFrameApart) {
  testing_pc::VirtualPc pc;
  std::vector<pc::Nanos> returns;
  pc.on_bus([&] {
    for (int i = 0; i < 8; ++i) {
      vga::wait_for_retrace();
      returns.push_back(pc.clock().now());
    }
  });
  for (std::size_t i = 1; i < returns.size(); ++i)
    EXPECT_NEAR(double(returns[i] - returns[i - 1]), 800.0 * 449 / 25.175e6 * 1e9, 1.0);
  EXPECT_NEAR(pc::crt::frames_per_second, 70.086, 0.0005);
}

TEST(VgaRetrace, AProgramHeldUpForFramesStillSeesEveryRetrace) {
  testing_pc::VirtualPc pc;
  pc.on_bus([&] {
    vga::wait_for_retrace();
    const std::int64_t before = pc.machine().retraces_seen();
    pc.clock().advance(3 * pc::crt::frame_period_ns() + 2'000'000);  // descheduled 3.1 frames
    for (int i = 1; i <= 4; ++i) {
      vga::wait_for_retrace();
      EXPECT_EQ(pc.machine().retraces_seen(), before + i) << "no retrace is skipped";
    }
  });
}

// A stopped job (Ctrl-Z, then fg ten seconds later) is not made up frame by frame: the rotation
// goes on from the present at its own pace, not 700 frames at once.
TEST(VgaRetrace, AProgramStoppedForSecondsPicksUpAtThePresent) {
  testing_pc::VirtualPc pc;
  pc.on_bus([&] {
    vga::wait_for_retrace();
    const std::int64_t before = pc.machine().retraces_seen();
    const pc::Nanos stopped_until = pc.clock().now() + 10'000'000'000;
    pc.clock().advance(10'000'000'000);
    vga::wait_for_retrace();
    // The wait ends at the first retrace after the stop, not at the first one missed.
    const pc::Nanos next_retrace =
        pc::crt::retrace_start(pc::crt::retrace_index(stopped_until) + 1);
    EXPECT_EQ(pc.clock().now(), next_retrace);
    EXPECT_EQ(pc.machine().retraces_seen(), before + 1);
    vga::wait_for_retrace();
    EXPECT_EQ(pc.clock().now(), pc::crt::retrace_start(pc::crt::retrace_index(stopped_until) + 2));
  });
}

}  // namespace
