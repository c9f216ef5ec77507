// The emulated VGA's registers as a program reaches them through its ports: the DAC's mask, state,
// addresses and colour cycle, the attribute controller's overscan colour, and input status
// register 1 against the CRT timing, with times worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "hw/ports.h"
#include "pc/dac_colour.h"
#include "pc_fixture.h"
#include "vga/vga.h"

namespace {

constexpr std::uint16_t attribute_port = 0x3C0;
constexpr std::uint16_t attribute_read_port = 0x3C1;
constexpr std::uint16_t pel_mask = 0x3C6;
constexpr std::uint16_t read_address = 0x3C7;  // read: the DAC state
constexpr std::uint16_t write_address = 0x3C8;
constexpr std::uint16_t pel_data = 0x3C9;
constexpr std::uint16_t input_status = 0x3DA;

// A palette in which every entry differs from every other.
pc::Rgb6 distinct_colour(int entry) {
  return {static_cast<std::uint8_t>(entry & 0x3F), static_cast<std::uint8_t>(entry >> 6),
          static_cast<std::uint8_t>(63 - (entry & 0x3F))};
}

void write_all_entries() {
  hw::out(write_address, 0);
  for (int entry = 0; entry < 256; ++entry) {
    const pc::Rgb6 colour = distinct_colour(entry);
    hw::out(pel_data, colour.red);
    hw::out(pel_data, colour.green);
    hw::out(pel_data, colour.blue);
  }
}

pc::Rgb6 read_entry_at_read_address() {
  pc::Rgb6 colour;
  colour.red = hw::in(pel_data);
  colour.green = hw::in(pel_data);
  colour.blue = hw::in(pel_data);
  return colour;
}

pc::Frame frame_of(testing_pc::VirtualPc& pc) {
  pc::Frame frame;
  pc.machine().latest_frame(frame);
  return frame;
}

// --- 3C9h: what the DAC's outputs show ---

// Every 6-bit intensity on each gun, written through the data port, reaches the display as the
// nearest of 256 levels: 0 black, 63 full.
TEST(DacOutputs, EverySixBitValueShowsAsTheNearestEightBitLevel) {
  testing_pc::VirtualPc pc;
  pc.on_bus([] {
    vga::set_video_mode(vga::mode_graphics_320x200);
    hw::out(write_address, 0);
    for (int v = 0; v < 64; ++v) {
      hw::out(pel_data, v);
      hw::out(pel_data, 63 - v);
      hw::out(pel_data, v);
    }
  });
  const pc::Frame frame = frame_of(pc);
  for (int v = 0; v < 64; ++v) {
    const auto level = [](int six) { return static_cast<int>(std::lround(six * 255.0 / 63.0)); };
    EXPECT_EQ(frame.colours[v].red, level(v)) << "value " << v;
    EXPECT_EQ(frame.colours[v].green, level(63 - v)) << "value " << v;
    EXPECT_EQ(frame.colours[v].blue, level(v)) << "value " << v;
  }
  EXPECT_EQ(frame.colours[64], pc::widen(pc::Rgb6{0, 0, 0})) << "64 onwards as the BIOS left them";
}

// --- 3C6h: the PEL mask ---

struct MaskCase {
  std::uint8_t mask;
};

std::string mask_name(const MaskCase& c) {
  char name[16];
  std::snprintf(name, sizeof name, "Mask%02X", c.mask);
  return name;
}

void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << mask_name(c);
}

class PelMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PelMask, EveryPixelValueShowsTheEntryItSelectsThroughTheMask) {
  const std::uint8_t mask = GetParam().mask;
  testing_pc::VirtualPc pc;
  pc.on_bus([&] {
    vga::set_video_mode(vga::mode_graphics_320x200);
    write_all_entries();
    hw::out(pel_mask, mask);
    EXPECT_EQ(hw::in(pel_mask), mask);
  });
  const pc::Frame painting = frame_of(pc);
  ASSERT_EQ(painting.number, -1) << "the DAC as it is, while nothing paces on the retrace";
  for (int value = 0; value < 256; ++value) {
    ASSERT_EQ(painting.palette[value], distinct_colour(value & mask)) << "pixel value " << value;
    ASSERT_EQ(painting.colours[value], pc::widen(distinct_colour(value & mask))) << value;
  }

  // The palette published at the start of a retrace goes through the mask as well.
  pc.on_bus([] { vga::wait_for_retrace(); });
  const pc::Frame paced = frame_of(pc);
  ASSERT_EQ(paced.number, 0);
  for (int value = 0; value < 256; ++value) {
    ASSERT_EQ(paced.palette[value], distinct_colour(value & mask)) << "pixel value " << value;
    ASSERT_EQ(paced.colours[value], pc::widen(distinct_colour(value & mask))) << value;
  }

  // The mask chooses what pixels show, not what the data port reads back.
  pc.on_bus([] {
    hw::out(read_address, 0xC3);
    EXPECT_EQ(read_entry_at_read_address(), distinct_colour(0xC3));
  });
}

INSTANTIATE_TEST_SUITE_P(Masks, PelMask,
                         ::testing::Values(MaskCase{0xFF}, MaskCase{0x0F}, MaskCase{0xF0},
                                           MaskCase{0x55}, MaskCase{0x00}),
                         [](const auto& info) { return mask_name(info.param); });

TEST(PelMask, TheModeSwitchSetsItBackToFF) {
  testing_pc::VirtualPc pc;
  pc.on_bus([] {
    hw::out(pel_mask, 0x0F);
    vga::set_video_mode(vga::mode_graphics_320x200);
    EXPECT_EQ(hw::in(pel_mask), 0xFF);
  });
}

// --- 3C7h read: the DAC state ---

TEST(DacState, ReadsThreeAfterAReadAddressAndZeroAfterAWriteAddress) {
  testing_pc::VirtualPc pc;
  pc.on_bus([] {
    vga::set_video_mode(vga::mode_graphics_320x200);
    EXPECT_EQ(hw::in(read_address), 0x00) << "the BIOS left the DAC in write mode";
    hw::out(read_address, 17);
    EXPECT_EQ(hw::in(read_address), 0x03);
    read_entry_at_read_address();
    EXPECT_EQ(hw::in(read_address), 0x03) << "reading data keeps the mode";
    hw::out(write_address, 17);
    EXPECT_EQ(hw::in(read_address), 0x00);
    hw::out(pel_data, 1);
    EXPECT_EQ(hw::in(read_address), 0x00) << "writing data keeps the mode";
  });
}

// --- 3C7h, 3C8h: linked addresses, one colour cycle ---

TEST(DacAddresses, AReadAddressSetsTheWriteAddressToTheNextEntry) {
  testing_pc::VirtualPc pc;
  pc.on_bus([] {
    write_all_entries();
    hw::out(read_address, 40);
    EXPECT_EQ(hw::in(write_address), 41);
    for (std::uint8_t v : {5, 6, 7}) hw::out(pel_data, v);
    hw::out(read_address, 41);
    EXPECT_EQ(read_entry_at_read_address(), (pc::Rgb6{5, 6, 7})) << "the write went to entry 41";
    hw::out(read_address, 255);
    EXPECT_EQ(hw::in(write_address), 0) << "wraps from 255 to 0";
  });
}

TEST(DacAddresses, AWriteAddressSetsTheReadAddressToThePreviousEntry) {
  testing_pc::VirtualPc pc;
  pc.on_bus([] {
    write_all_entries();
    hw::out(write_address, 40);
    EXPECT_EQ(read_entry_at_read_address(), distinct_colour(39));
    EXPECT_EQ(read_entry_at_read_address(), distinct_colour(40)) << "then on by itself";
    hw::out(write_address, 0);
    EXPECT_EQ(read_entry_at_read_address(), distinct_colour(255)) << "wraps from 0 to 255";
  });
}

// A cycle begun with one or two accesses, cut short by an address write: the next access is red
// again, for the address just written.
struct CutCycleCase {
  const char* name;
  bool begun_by_reading;  // the cut cycle: reads after 3C7h, or writes after 3C8h
  int accesses_before;    // of the cut cycle: 1 or 2
  std::uint16_t new_address_port;
  bool then_reading;  // the whole cycle that follows: reads, or writes
};

void PrintTo(const CutCycleCase& c, std::ostream* os) {
  *os << c.name;
}

class CutCycle : public ::testing::TestWithParam<CutCycleCase> {};

TEST_P(CutCycle, AnAddressWriteRestartsTheCycleAtRed) {
  const CutCycleCase& c = GetParam();
  testing_pc::VirtualPc pc;
  pc.on_bus([&] {
    write_all_entries();
    hw::out(c.begun_by_reading ? read_address : write_address, 100);
    for (int i = 0; i < c.accesses_before; ++i) {
      if (c.begun_by_reading)
        hw::in(pel_data);
      else
        hw::out(pel_data, 50);
    }
    hw::out(c.new_address_port, 200);
    // The entry the whole cycle after the cut reaches, by the linked addresses.
    const int reached = c.new_address_port == read_address ? (c.then_reading ? 200 : 201)
                                                           : (c.then_reading ? 199 : 200);
    if (c.then_reading) {
      EXPECT_EQ(read_entry_at_read_address(), distinct_colour(reached));
    } else {
      for (std::uint8_t v : {11, 12, 13}) hw::out(pel_data, v);
      hw::out(read_address, static_cast<std::uint8_t>(reached));
      EXPECT_EQ(read_entry_at_read_address(), (pc::Rgb6{11, 12, 13}));
    }
  });
  // The cut cycle changed no entry but the one the whole cycle wrote.
  const pc::Palette palette = pc.machine().dac().palette();
  EXPECT_EQ(palette[100], distinct_colour(100));
}

INSTANTIATE_TEST_SUITE_P(
    Cycles, CutCycle,
    ::testing::Values(
        CutCycleCase{"WriteCutByReadAddressThenWrites", false, 1, read_address, false},
        CutCycleCase{"WriteCutByReadAddressThenReads", false, 2, read_address, true},
        CutCycleCase{"WriteCutByWriteAddressThenWrites", false, 2, write_address, false},
        CutCycleCase{"ReadCutByReadAddressThenReads", true, 1, read_address, true},
        CutCycleCase{"ReadCutByWriteAddressThenWrites", true, 1, write_address, false},
        CutCycleCase{"ReadCutByWriteAddressThenReads", true, 2, write_address, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- 3C0h, 3C1h: the attribute controller's overscan colour ---

void set_overscan(std::uint8_t colour) {
  hw::in(input_status);  // the next write to 3C0h is an address
  hw::out(attribute_port, 0x20 | 0x11);
  hw::out(attribute_port, colour);
}

TEST(Overscan, IsIndexZeroAfterTheModeSwitchAndWhatTheProgramSetsAfterIt) {
  testing_pc::VirtualPc pc;
  pc.on_bus([] {
    vga::set_video_mode(vga::mode_graphics_320x200);
    EXPECT_EQ(hw::in(attribute_port), 0x20) << "the BIOS left the palette address source set";
  });
  EXPECT_EQ(frame_of(pc).overscan, 0);
  pc.on_bus([] {
    set_overscan(0x2A);
    EXPECT_EQ(hw::in(attribute_port), 0x31);
    EXPECT_EQ(hw::in(attribute_read_port), 0x2A);
  });
  EXPECT_EQ(frame_of(pc).overscan, 0x2A);
  pc.on_bus([] { vga::set_video_mode(vga::mode_graphics_320x200); });
  EXPECT_EQ(frame_of(pc).overscan, 0) << "the mode switch loads the border anew";
}

TEST(Overscan, WritesToThePortAlternateAddressAndDataUntilAStatusReadResetsThem) {
  testing_pc::VirtualPc pc;
  pc.on_bus([] {
    vga::set_video_mode(vga::mode_graphics_320x200);
    hw::in(input_status);
    for (std::uint8_t v : {0x31, 7, 0x31, 9}) hw::out(attribute_port, v);
  });
  EXPECT_EQ(frame_of(pc).overscan, 9) << "address, data, address, data";
  pc.on_bus([] {
    hw::out(attribute_port, 0x31);  // an address, its data never sent
    hw::in(input_status);           // back to address
    hw::out(attribute_port, 0x31);
    hw::out(attribute_port, 12);
  });
  EXPECT_EQ(frame_of(pc).overscan, 12);
}

TEST(Overscan, TheBorderShowsTheColourItsIndexHasInTheFrame) {
  testing_pc::VirtualPc pc;
  pc.on_bus([] {
    vga::set_video_mode(vga::mode_graphics_320x200);
    write_all_entries();
    hw::out(pel_mask, 0x0F);
    set_overscan(0x37);
  });
  const pc::Frame frame = frame_of(pc);
  EXPECT_EQ(frame.palette[frame.overscan], distinct_colour(0x07)) << "through the PEL mask too";
  EXPECT_EQ(frame.colours[frame.overscan], pc::widen(distinct_colour(0x07)));
}

// --- 3DAh: input status register 1 against the CRT timing ---

// The dot clock runs at 25.175 MHz: dot k begins at k / 25.175 MHz = k x 39.72194638 ns. A line
// is 800 dots (31,777.56 ns), a frame 449 lines (359,200 dots, 14,268,123.14 ns). The picture is
// dots 0..639 of lines 0..399; the retrace is lines 412 and 413.
struct StatusCase {
  const char* name;
  pc::Nanos time;
  std::uint8_t status;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

class StatusAtPowerOnTime : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusAtPowerOnTime, TheFirstReadShowsTheBeamWhereTheTimingPutsIt) {
  testing_pc::VirtualPc pc;
  pc.clock().advance(GetParam().time);
  pc.on_bus([] { EXPECT_EQ(hw::in(input_status), GetParam().status); });
}

INSTANTIATE_TEST_SUITE_P(
    Beam, StatusAtPowerOnTime,
    ::testing::Values(
        // 25,400 ns = dot 639.4: the last dot of line 0's picture.
        StatusCase{"LastDotOfThePictureOnLine0", 25'400, 0x00},
        // 25,430 ns = dot 640.2: the right border of line 0.
        StatusCase{"RightBorderOfLine0", 25'430, 0x01},
        // 31,780 ns = dot 800.06: line 1 begins with the picture again.
        StatusCase{"StartOfLine1", 31'780, 0x00},
        // 12,715,000 ns = dot 320,100: line 400, below the picture.
        StatusCase{"Line400BelowThePicture", 12'715'000, 0x01},
        // 13,092,000 ns = dot 329,591: line 411, dot 791, just before the retrace.
        StatusCase{"JustBeforeTheRetrace", 13'092'000, 0x01},
        // 13,100,000 ns = dot 329,792: line 412, the retrace, with display enable off.
        StatusCase{"InTheRetrace", 13'100'000, 0x09},
        // 13,160,000 ns = dot 331,303: line 414, after the retrace pulse.
        StatusCase{"AfterTheRetrace", 13'160'000, 0x01},
        // 14,268,200 ns = dot 359,201.9: frame 1, line 0, dot 1.
        StatusCase{"NextFramesFirstLine", 14'268'200, 0x00}),
    [](const auto& info) { return std::string(info.param.name); });

// The first retraces in emulated time. Retrace n begins at dot 359,200 n + 412 x 800 and ends two
// lines (1,600 dots) later; a time is the first whole nanosecond at or after the dot:
//   n = 0:    329,600 dots / 25.175 MHz = 13,092,353.53 ns -> 13,092,354;
//             331,200 dots                = 13,155,908.64 ns -> 13,155,909
//   n = 1:    688,800 dots                = 27,360,476.66 ns -> 27,360,477;
//             690,400 dots                = 27,424,031.78 ns -> 27,424,032
//   n = 2:  1,048,000 dots                = 41,628,599.80 ns -> 41,628,600;
//           1,049,600 dots                = 41,692,154.92 ns -> 41,692,155
TEST(Retrace, BeginsAndEndsAtTheTimesOfLines412And414) {
  const std::vector<std::pair<pc::Nanos, pc::Nanos>> expected = {
      {13'092'354, 13'155'909}, {27'360'477, 27'424'032}, {41'628'600, 41'692'155}};
  testing_pc::VirtualPc pc;
  std::vector<std::pair<pc::Nanos, pc::Nanos>> seen;
  pc.on_bus([&] {
    for (std::size_t n = 0; n < expected.size(); ++n) {
      vga::wait_for_retrace();
      const pc::Nanos begun = pc.clock().now();
      while (vga::in_vertical_retrace()) {
      }
      seen.emplace_back(begun, pc.clock().now());
    }
  });
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(pc.machine().retraces_seen(), 3);
}

TEST(DisplayEnable, GoesOffAndOnOnceForEachOfThe400LinesOfTheFrame) {
  testing_pc::VirtualPc pc;
  int rises = 0;
  int falls = 0;
  bool bit0_clear_in_retrace = false;
  pc.on_bus([&] {
    vga::wait_for_retrace();
    std::uint8_t last = hw::in(input_status);
    while (last & 0x08) last = hw::in(input_status);
    for (;;) {
      const std::uint8_t status = hw::in(input_status);
      if (status & 0x08) {
        bit0_clear_in_retrace = (status & 0x01) == 0;
        break;
      }
      if ((status & 0x01) && !(last & 0x01)) ++rises;
      if (!(status & 0x01) && (last & 0x01)) ++falls;
      last = status;
    }
  });
  EXPECT_EQ(falls, 400) << "the picture begins on each of lines 0..399";
  EXPECT_EQ(rises, 400) << "and ends at dot 640 of each";
  EXPECT_FALSE(bit0_clear_in_retrace);
  EXPECT_EQ(pc.clock().now(), 27'360'477) << "the lines did not hold up the frame";
}

}  // namespace
