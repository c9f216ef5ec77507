// The way the picture is drawn into a terminal, chosen from what the terminal answers as the
// graphics screen is taken: a pseudo-terminal of the test's own answering as terminals here do.
// A terminal that answers the palette question gets its palette kept as the DAC's and the cells
// drawn once; one that does not gets cells in the DAC's colours; LAVALAMP_TERMINAL_GRAPHICS
// overrides either.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "child_process.h"
#include "drawn_cells.h"
#include "terminal_expectations.h"

namespace reliability {
namespace {

using namespace std::chrono_literals;

const std::string lavalamp = LAVALAMP_BINARY;
constexpr Millis patience = 20s;

constexpr std::string_view palette_question = "\x1b]4;1;?\x1b\\";
constexpr std::string_view palette_answer = "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\";
// The first entry of a whole palette set, the first after the ANSI colours: every entry a pixel
// value has is sent when the picture is shown.
constexpr std::string_view whole_palette = "\x1b]4;16;rgb:";
constexpr std::string_view indexed_colour = "8;5;";
constexpr std::string_view direct_colour = "8;2;";

TEST(PaletteTerminal, GetsCellsDrawnOnceAndItsPaletteTurnedThenPutBack) {
  TerminalChild child(lavalamp, 100, 40);
  child.answer(std::string(palette_question), std::string(palette_answer));
  start_picture(child, "1");
  ASSERT_TRUE(child.wait_for(whole_palette, patience)) << transcript(child);
  child.pump(1500ms);  // one point is painted in well under that; then only the palette turns
  const std::size_t painted = child.screen().size();
  child.pump(500ms);
  const std::string_view turning = std::string_view(child.screen()).substr(painted);
  EXPECT_NE(turning.find(set_palette), std::string_view::npos) << "the palette does not turn";
  EXPECT_EQ(drawn_cells(turning).cells, 0) << "cells drawn again as the palette turns";
  EXPECT_LT(turning.size(), 64u * 1024) << "half a second of turns is a few kilobytes";
  const std::string_view picture = after_last(child, enter_alternate_screen);
  EXPECT_NE(picture.find(indexed_colour), std::string_view::npos);
  EXPECT_EQ(picture.find(direct_colour), std::string_view::npos);
  EXPECT_GT(drawn_cells(picture).cells, 0);
  end_with_a_key(child);
  EXPECT_NE(after_last(child, set_palette).find(restore_palette), std::string_view::npos)
      << "the palette not put back" << transcript(child);
}

TEST(CellTerminal, AnsweringOnlyDa1GetsCellsInTheDacsColours) {
  TerminalChild child(lavalamp, 100, 40);
  start_picture(child, "1");
  child.pump(1500ms);
  const std::string_view picture = after_last(child, enter_alternate_screen);
  EXPECT_EQ(picture.find(whole_palette), std::string_view::npos);
  EXPECT_NE(picture.find(direct_colour), std::string_view::npos) << transcript(child);
  EXPECT_EQ(picture.find(indexed_colour), std::string_view::npos);
  end_with_a_key(child);
}

struct ForcedCase {
  const char* name;
  const char* setting;
  bool terminal_answers_palette;
  bool palette;  // drawn with the palette
};

void PrintTo(const ForcedCase& c, std::ostream* out) {
  *out << c.name;
}

class ForcedGraphics : public testing::TestWithParam<ForcedCase> {};

TEST_P(ForcedGraphics, IsUsedWhateverTheTerminalAnswers) {
  const ForcedCase& c = GetParam();
  TerminalChild child(
      lavalamp, 100, 40,
      with_variable(terminal_environment(), "LAVALAMP_TERMINAL_GRAPHICS", c.setting));
  if (c.terminal_answers_palette)
    child.answer(std::string(palette_question), std::string(palette_answer));
  start_picture(child, "1");
  child.pump(1500ms);
  const std::string_view picture = after_last(child, enter_alternate_screen);
  EXPECT_EQ(picture.find(whole_palette) != std::string_view::npos, c.palette) << transcript(child);
  EXPECT_EQ(picture.find(indexed_colour) != std::string_view::npos, c.palette);
  EXPECT_EQ(picture.find(palette_question), std::string_view::npos) << "a forced way asks nothing";
  end_with_a_key(child);
}

INSTANTIATE_TEST_SUITE_P(
    Reliability, ForcedGraphics,
    testing::Values(ForcedCase{"CellsInAPaletteTerminal", "cells", true, false},
                    ForcedCase{"PaletteInACellTerminal", "palette", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A key typed while the terminal answers is kept: it ends the run as soon as the key test comes.
TEST(TerminalAnswers, LeaveTheKeysTypedAmongThemAndNothingElse) {
  TerminalChild child(lavalamp, 100, 40);
  child.answer(std::string(palette_question), "x" + std::string(palette_answer));
  start_picture(child, "1");
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "the key typed among the answers was lost" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 0) << describe(*ending) << transcript(child);
  expect_terminal_given_back(child);
}

// Answers that are no keys never end the run: the picture stands until a key is typed.
TEST(TerminalAnswers, AreNoKeys) {
  TerminalChild child(lavalamp, 100, 40);
  child.answer(std::string(palette_question), std::string(palette_answer));
  child.answer("\x1b[14t", "\x1b[4;600;800t");
  child.answer("\x1b[16t", "\x1b[6;15;8t");
  child.answer("\x1b_Gi=31,", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\");
  start_picture(child, "1");
  child.pump(1500ms);
  EXPECT_FALSE(child.wait_exit(10ms)) << "an answer was taken for a key" << transcript(child);
  end_with_a_key(child);
}

}  // namespace
}  // namespace reliability

namespace reliability {
namespace {

// A sixel image where it is forced, placed once the terminal's cells are known from the window's
// size; cleared before the screen is given back.
TEST(ForcedSixel, DrawsTheImageAndClearsItBeforeGivingTheScreenBack) {
  TerminalChild child(lavalamp, 100, 40,
                      with_variable(terminal_environment(), "LAVALAMP_TERMINAL_GRAPHICS", "sixel"));
  child.resize(100, 40, 800, 640);  // cells of 8 x 16: 800 x 624 off the last row, 800 x 600
  start_picture(child, "1");
  ASSERT_TRUE(child.wait_for("\x1bP0;1;0q\"1;1;800;600", patience)) << transcript(child);
  child.pump(500ms);
  end_with_a_key(child);
  const std::string_view last_image = after_last(child, "\x1bP");
  const std::size_t cleared = last_image.find(clear_screen);
  EXPECT_TRUE(cleared != std::string_view::npos &&
              cleared < last_image.find(leave_alternate_screen))
      << "the image not cleared before the screen is given back";
}

}  // namespace
}  // namespace reliability

namespace reliability {
namespace {

constexpr std::string_view da1_question = "\x1b[c";

struct SignalCase {
  const char* name;
  int signal_number;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class SignalWhileAsking : public testing::TestWithParam<SignalCase> {};

// A terminal that never answers holds the questions' wait to its end: a signal that ends the run
// comes first all the same, and no picture is drawn before it.
TEST_P(SignalWhileAsking, EndsTheRunBeforeAnyPicture) {
  TerminalChild child(lavalamp, 100, 40);
  child.answer_nothing();
  start_picture(child, "1");
  ASSERT_TRUE(child.wait_for(da1_question, patience)) << transcript(child);
  const std::size_t asked = child.screen().find(da1_question);
  child.send_signal(GetParam().signal_number);
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 128 + GetParam().signal_number)
      << describe(*ending) << transcript(child);
  EXPECT_EQ(drawn_cells(std::string_view(child.screen()).substr(asked)).cells, 0)
      << "a picture drawn before the signal was served" << transcript(child);
  expect_terminal_given_back(child);
}

INSTANTIATE_TEST_SUITE_P(SilentTerminal, SignalWhileAsking,
                         testing::Values(SignalCase{"Termination", SIGTERM},
                                         SignalCase{"Interrupt", SIGINT},
                                         SignalCase{"HangUp", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
