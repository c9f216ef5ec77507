// The whole program in virtual time: dialogue, refusals, the table, the key loop, the farewell.
#include <gtest/gtest.h>

#include <string>

#include "pc_fixture.h"
#include "ramp_fixture.h"

namespace {

constexpr const char* title = "Attempt at a Lava Lamp Simulation\n";
constexpr const char* prompts = "How many points? Bandwidth? ";

// Presses a key at the n-th retrace the program reaches, and records the video mode switches.
class ScriptedRun : public pc::DisplayHost {
 public:
  explicit ScriptedRun(testing_pc::VirtualPc& pc, int key_at_retrace) : pc_(pc) {
    pc.machine().set_display(this);
    pc.machine().set_retrace_listener([this, key_at_retrace](std::int64_t) {
      if (++retraces_ == key_at_retrace) pc_.machine().keyboard().press({'q', 0x10});
    });
  }
  void video_mode_changed(pc::VideoMode mode) override {
    modes += mode == pc::VideoMode::graphics_320x200 ? "13h " : "03h ";
    if (mode == pc::VideoMode::text_80x25) palette_at_end = pc_.machine().dac().palette();
  }
  int retraces() const { return retraces_; }

  std::string modes;
  pc::Palette palette_at_end{};

 private:
  testing_pc::VirtualPc& pc_;
  int retraces_ = 0;
};

std::string farewell_of(const std::string& output) {
  const auto at = output.find("Lava lamp-ish attempt\n");
  return at == std::string::npos ? std::string() : output.substr(at);
}

TEST(ProgramSequence, RunsFromTheDialogueToTheFarewell) {
  testing_pc::VirtualPc pc({.input = "3\n8\n"});
  ScriptedRun run(pc, 4 * 5);  // the key arrives during the fifth step
  EXPECT_EQ(pc.run_program(), 0);
  EXPECT_EQ(run.modes, "13h 03h ");
  const std::string& out = pc.console().output();
  EXPECT_EQ(out.rfind(std::string(title) + prompts, 0), 0u) << out;
  const std::string farewell = farewell_of(out);
  EXPECT_EQ(std::count(farewell.begin(), farewell.end(), '\n'), 3) << "four lines";
  EXPECT_NE(farewell.back(), '\n') << "no line break after the last line";
  EXPECT_EQ(pc.console().errors(), "");
  // Five whole steps ran: the key came in during the fifth, which still ran to its end.
  EXPECT_EQ(run.retraces(), 20);
  const auto ramp = testing_pc::expected_ramp();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(run.palette_at_end[i].red, ramp[(i - 5 + 256) % 256]);
}

TEST(ProgramSequence, AKeyWaitingBeforeTheFirstTestEndsTheRunWithoutAStep) {
  testing_pc::VirtualPc pc({.input = "2 8\n"});  // both answers on one line
  ScriptedRun run(pc, -1);
  pc.machine().keyboard().press({'x', 0x2D});
  EXPECT_EQ(pc.run_program(), 0);
  EXPECT_EQ(run.retraces(), 0);
  const auto ramp = testing_pc::expected_ramp();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(run.palette_at_end[i].red, ramp[i]);
  EXPECT_FALSE(pc.machine().keyboard().key_waiting()) << "the key was taken";
}

TEST(ProgramSequence, TheSameClockSecondGivesTheSamePicture) {
  auto picture = [](std::int64_t epoch) {
    testing_pc::VirtualPc pc({.input = "4\n10\n", .calendar_epoch = epoch});
    pc.machine().keyboard().press({'x', 0});
    pc.run_program();
    pc::ScreenPixels pixels;
    pc.machine().video_memory().copy_screen(pixels);
    return pixels;
  };
  const auto first = picture(1'700'000'000);
  EXPECT_EQ(first, picture(1'700'000'000));
  EXPECT_NE(first, picture(1'700'000'001));
  for (int y = 0; y < 200; ++y) ASSERT_EQ(first[y * 320 + 319], 0) << "column 319 stays 0";
  for (int x = 0; x < 320; ++x) ASSERT_EQ(first[199 * 320 + x], 0) << "row 199 stays 0";
}

struct RefusalCase {
  const char* name;
  const char* input;
  const char* message;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, RefusesBeforeAnythingIsSwitched) {
  testing_pc::VirtualPc pc({.input = GetParam().input});
  ScriptedRun run(pc, -1);
  EXPECT_EQ(pc.run_program(), 1);
  EXPECT_EQ(run.modes, "") << "the display is never switched";
  EXPECT_EQ(pc.console().output(), std::string(title) + prompts);
  EXPECT_EQ(pc.console().errors(), std::string(GetParam().message) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, Refusal,
    ::testing::Values(
        RefusalCase{"no_input", "",
                    "lavalamp: no number of points was read; give a whole number from 1 to 7281"},
        RefusalCase{"garbage_count", "many\n8\n",
                    "lavalamp: no number of points was read; give a whole number from 1 to 7281"},
        RefusalCase{
            "zero_points", "0\n8\n",
            "lavalamp: 0 points is out of range; the number of points must be from 1 to 7281"},
        RefusalCase{
            "negative_points", "-4\n8\n",
            "lavalamp: -4 points is out of range; the number of points must be from 1 to 7281"},
        RefusalCase{
            "one_too_many", "7282\n8\n",
            "lavalamp: 7282 points is out of range; the number of points must be from 1 to 7281"},
        RefusalCase{
            "wrapped_count", "40000\n8\n",
            "lavalamp: -25536 points is out of range; the number of points must be from 1 to 7281"},
        RefusalCase{
            "no_bandwidth", "5\n",
            "lavalamp: no bandwidth was read; give a whole number from -32768 to 32767, not 0"},
        RefusalCase{
            "zero_bandwidth", "5\n0\n",
            "lavalamp: a bandwidth of 0 is out of range; it must be from -32768 to 32767, not 0"},
        RefusalCase{
            "hex_zero_bandwidth", "5 0x0\n",
            "lavalamp: a bandwidth of 0 is out of range; it must be from -32768 to 32767, not 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramSequence, AnOctalCountAndANegativeBandwidthAreAdmitted) {
  // 010 is eight points. (The largest table, 7281 points, fits the 16-bit size by a margin of six
  // bytes: held at compile time next to the record, and 7282 is refused above.)
  testing_pc::VirtualPc pc({.input = "010\n-8\n"});
  pc.machine().keyboard().press({'x', 0});
  ScriptedRun run(pc, -1);
  EXPECT_EQ(pc.run_program(), 0);
  EXPECT_EQ(run.modes, "13h 03h ");
}

TEST(ProgramSequence, AnExhaustedHeapEndsTheRunInTextModeWithStatus3) {
  testing_pc::VirtualPc pc({.input = "100\n8\n", .free_memory = 512});  // 900 bytes needed
  ScriptedRun run(pc, -1);
  EXPECT_EQ(pc.run_program(), 3);
  EXPECT_EQ(pc.console().errors(), "Abnormal program termination\n");
  EXPECT_EQ(run.modes, "");
  EXPECT_EQ(pc.machine().video_mode(), pc::VideoMode::text_80x25);
}

}  // namespace
