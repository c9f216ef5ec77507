// The program's thread runs with the floating-point state its arithmetic relies on (64-bit
// precision, rounding to nearest), whatever the thread that started it had set.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "pc_fixture.h"
#include "ramp_fixture.h"
#include "runtime/startup.h"

namespace {

#if defined(__x86_64__) || defined(__i386__)

// x87 control word: bits 0-5 exception masks, 8-9 precision control (11b: 64 bits, 10b: 53),
// 10-11 rounding control (00b: to nearest, 11b: toward zero).
constexpr std::uint16_t x87_as_expected = 0x037F;
// MXCSR: bits 7-12 exception masks, 13-14 rounding control (11b: toward zero), 15 flush to zero;
// bits 0-5 are sticky exception flags, left out of the comparison.
constexpr std::uint32_t sse_as_expected = 0x1F80;
constexpr std::uint32_t sse_flags = 0x3F;

// What the thread that starts the program may have set.
struct CallerState {
  const char* name;
  std::uint16_t x87;
  std::uint32_t sse;
};

void PrintTo(const CallerState& state, std::ostream* os) {
  *os << state.name;
}

constexpr CallerState double_precision{"DoublePrecision", 0x027F, 0x1F80};
constexpr CallerState double_precision_toward_zero{"DoublePrecisionTowardZero", 0x0E7F, 0xFF80};

std::uint16_t x87_control() {
  std::uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}
void set_x87_control(std::uint16_t word) {
  __asm__ volatile("fldcw %0" : : "m"(word));
}
std::uint32_t sse_control() {
  std::uint32_t word = 0;
  __asm__ volatile("stmxcsr %0" : "=m"(word));
  return word;
}
void set_sse_control(std::uint32_t word) {
  __asm__ volatile("ldmxcsr %0" : : "m"(word));
}

// The calling thread in another floating-point state for the length of a test.
class CallerWithOtherRounding : public ::testing::TestWithParam<CallerState> {
 protected:
  void SetUp() override {
    saved_x87_ = x87_control();
    saved_sse_ = sse_control();
    set_x87_control(GetParam().x87);
    set_sse_control(GetParam().sse);
  }
  void TearDown() override {
    set_x87_control(saved_x87_);
    set_sse_control(saved_sse_);
  }

 private:
  std::uint16_t saved_x87_ = 0;
  std::uint32_t saved_sse_ = 0;
};

std::uint16_t x87_seen_by_main = 0;
std::uint32_t sse_seen_by_main = 0;

int probe_main() {
  x87_seen_by_main = x87_control();
  sse_seen_by_main = sse_control();
  return 0;
}

void probe_image() {
  runtime::start_program(&probe_main);
}

TEST_P(CallerWithOtherRounding, MainRunsWith64BitPrecisionAndRoundingToNearest) {
  ASSERT_EQ(x87_control(), GetParam().x87);
  testing_pc::VirtualPc pc;
  EXPECT_EQ(pc.machine().run(&probe_image), 0);
  EXPECT_EQ(x87_seen_by_main, x87_as_expected);
  EXPECT_EQ(sse_seen_by_main & ~sse_flags, sse_as_expected);
}

// What the user sees of it: at 53 bits, rounding to nearest, the sines at entries 64 and 192
// round to exactly 1 and -1, and the ramp would peak at 63.
TEST_P(CallerWithOtherRounding, TheRampStillPeaksAt62) {
  testing_pc::VirtualPc pc({.input = "1\n8\n"});
  pc.machine().keyboard().press({'x', 0});
  ASSERT_EQ(pc.run_program(), 0);
  const pc::Palette palette = pc.machine().dac().palette();
  const auto ramp = testing_pc::expected_ramp();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(palette[i].red, ramp[i]) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(Callers, CallerWithOtherRounding,
                         ::testing::Values(double_precision, double_precision_toward_zero),
                         [](const auto& info) { return std::string(info.param.name); });

#else

TEST(CallerWithOtherRounding, OnlyOnX86) {
  GTEST_SKIP() << "the x87 control word exists on x86 only";
}

#endif

}  // namespace
