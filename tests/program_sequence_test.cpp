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

// Where the screen stands when the refusal comes: after the echo of an answer's Enter, or still
// on a prompt's line, which the refusal must not be glued to.
enum class Cursor { at_line_start, after_prompt };

struct RefusalCase {
  const char* name;
  const char* input;
  const char* message;
  Cursor cursor;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, RefusesOnALineOfItsOwnBeforeAnythingIsSwitched) {
  const RefusalCase& c = GetParam();
  testing_pc::VirtualPc pc({.input = c.input});
  ScriptedRun run(pc, -1);
  EXPECT_EQ(pc.run_program(), 1);
  EXPECT_EQ(run.modes, "") << "the display is never switched";
  EXPECT_EQ(pc.console().output(),
            std::string(title) + prompts + (c.cursor == Cursor::after_prompt ? "\n" : ""));
  EXPECT_EQ(pc.console().errors(), std::string("lavalamp: ") + c.message + "\n");
}

constexpr Cursor enter = Cursor::at_line_start;
constexpr Cursor prompt = Cursor::after_prompt;

INSTANTIATE_TEST_SUITE_P(
    BadInput, Refusal,
    ::testing::Values(
        RefusalCase{"no_input", "",
                    "the input ended before a number of points (1 to 7281) was typed", prompt},
        RefusalCase{"word_for_points", "ten\n8\n", "'ten' is not a number of points (1 to 7281)",
                    prompt},
        RefusalCase{"sign_alone", "- 5\n", "'- 5' is not a number of points (1 to 7281)", prompt},
        RefusalCase{"hex_prefix_alone", "0x\n", "'0x' is not a number of points (1 to 7281)",
                    prompt},
        RefusalCase{"long_garbage", "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz\n",
                    "'abcdefghijklmnopqrstuvwxyz abcdefghij...' is not a number of points "
                    "(1 to 7281)",
                    prompt},
        RefusalCase{"zero_points", "0\n8\n",
                    "'0' is out of range for a number of points (1 to 7281)", enter},
        RefusalCase{"negative_points", "-4\n8\n",
                    "'-4' is out of range for a number of points (1 to 7281)", enter},
        RefusalCase{"one_too_many", "7282\n8\n",
                    "'7282' is out of range for a number of points (1 to 7281)", enter},
        RefusalCase{"octal_too_many", "020000\n8\n",
                    "'020000' (8192) is out of range for a number of points (1 to 7281)", enter},
        // Stored as -25536 and as 1: the numbers typed are quoted, not their low 16 bits.
        RefusalCase{"count_beyond_16_bits", "40000\n8\n",
                    "'40000' is out of range for a number of points (1 to 7281)", enter},
        RefusalCase{"count_wrapping_to_one", "65537\n8\n",
                    "'65537' is out of range for a number of points (1 to 7281)", enter},
        RefusalCase{"count_wrapping_in_32_bits", "4294967297\n8\n",
                    "'4294967297' is out of range for a number of points (1 to 7281)", enter},
        // The bandwidth's read takes the rest of the points' line without waiting.
        RefusalCase{"text_after_the_count", "10abc\n",
                    "'abc' after 10 points is not a number; the bandwidth (-32768 to 32767, not 0) "
                    "was never asked for",
                    prompt},
        RefusalCase{"no_bandwidth", "5\n",
                    "the input ended before a bandwidth (-32768 to 32767, not 0) was typed",
                    prompt},
        RefusalCase{"word_for_bandwidth", "5\nwide\n",
                    "'wide' is not a bandwidth (-32768 to 32767, not 0)", enter},
        RefusalCase{"zero_bandwidth", "5\n0\n",
                    "'0' cannot be the bandwidth (-32768 to 32767, not 0)", enter},
        RefusalCase{"hex_zero_bandwidth_on_the_count_line", "5 0x0\n",
                    "'0x0' (0) cannot be the bandwidth (-32768 to 32767, not 0)", prompt},
        RefusalCase{"bandwidth_beyond_16_bits", "5\n40000\n",
                    "'40000' is out of range for a bandwidth (-32768 to 32767, not 0)", enter},
        RefusalCase{"bandwidth_wrapping_to_zero", "5\n65536\n",
                    "'65536' is out of range for a bandwidth (-32768 to 32767, not 0)", enter},
        RefusalCase{"answer_ended_without_enter", "5\nx9",
                    "'x9' is not a bandwidth (-32768 to 32767, not 0)", prompt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramSequence, ARefusalAfterAnswersFromAFileBeginsANewLine) {
  // Nothing is echoed from a file: the cursor still stands after the second prompt.
  testing_pc::VirtualPc pc({.input = "5\n0\n", .input_is_terminal = false});
  ScriptedRun run(pc, -1);
  EXPECT_EQ(pc.run_program(), 1);
  EXPECT_EQ(pc.console().output(), std::string(title) + prompts + "\n");
}

TEST(ProgramSequence, TheEndsOfThe16BitRangeAreAdmittedAsBandwidths) {
  for (const char* input : {"1 -32768\n", "1 32767\n", "1 -0x8000\n", "1 077777\n"}) {
    testing_pc::VirtualPc pc({.input = input});
    pc.machine().keyboard().press({'x', 0});
    ScriptedRun run(pc, -1);
    EXPECT_EQ(pc.run_program(), 0) << input << pc.console().errors();
  }
}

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
