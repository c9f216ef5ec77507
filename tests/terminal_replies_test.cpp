// What terminals answer to the questions asked as the graphics screen is taken, as each terminal
// here answers them, read out from among the keys typed meanwhile; the way of drawing chosen from
// the answers; and the palette kept as the DAC's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_graphics.h"
#include "host/terminal/terminal_palette.h"
#include "host/terminal/terminal_query.h"
#include "host/terminal/terminal_replies.h"

namespace {

using host::Multiplexer;
using host::TerminalGraphics;

struct AnswerCase {
  const char* name;
  std::string answers;  // what the terminal sends back to terminal_questions, keys among them
  bool sixel, kitty, palette;
  int text_width, text_height, cell_width, cell_height;
  std::string keys;
  TerminalGraphics graphics;  // chosen straight in the terminal
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalAnswers : public ::testing::TestWithParam<AnswerCase> {};

// Fed whole, and fed a byte at a time as a slow link delivers them.
TEST_P(TerminalAnswers, AreReadOutFromAmongTheKeys) {
  const AnswerCase& c = GetParam();
  for (const bool bytewise : {false, true}) {
    SCOPED_TRACE(bytewise ? "a byte at a time" : "whole");
    host::ReplyReader reader;
    if (bytewise) {
      for (const char b : c.answers) reader.feed(std::string_view(&b, 1));
    } else {
      reader.feed(c.answers);
    }
    const host::TerminalReplies& r = reader.replies();
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.sixel, c.sixel);
    EXPECT_EQ(r.kitty_graphics, c.kitty);
    EXPECT_EQ(r.palette_answered, c.palette);
    EXPECT_EQ(r.text_area_width_px, c.text_width);
    EXPECT_EQ(r.text_area_height_px, c.text_height);
    EXPECT_EQ(r.cell_width_px, c.cell_width);
    EXPECT_EQ(r.cell_height_px, c.cell_height);
    EXPECT_EQ(reader.take_keys(), c.keys);
    EXPECT_EQ(host::choose_terminal_graphics(r, Multiplexer::none), c.graphics);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalAnswers,
    ::testing::Values(
        AnswerCase{"xterm",
                   "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false,
                   false, true, 0, 0, 0, 0, "", TerminalGraphics::palette},
        AnswerCase{"xterm_vt340_with_bel",
                   "\x1b]4;1;rgb:cdcd/0000/0000\a\x1b[?63;1;2;4;6;9;15;16;22;28c", true, false,
                   true, 0, 0, 0, 0, "", TerminalGraphics::palette},
        AnswerCase{"mlterm",
                   "\x1b]4;1;rgb:ff/00/00\x1b\\\x1b[6;22;10t\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
                   true, false, true, 0, 0, 10, 22, "", TerminalGraphics::palette},
        AnswerCase{"kitty", "\x1b]4;1;rgb:cc/04/03\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[6;20;9t\x1b[?62;c",
                   false, true, true, 0, 0, 9, 20, "", TerminalGraphics::palette},
        AnswerCase{"vte", "\x1b]4;1;rgb:c0c0/1c1c/2828\x1b\\\x1b[4;600;800t\x1b[?65;1;9c", false,
                   false, true, 800, 600, 0, 0, "", TerminalGraphics::palette},
        AnswerCase{"kitty_graphics_refused", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;c", false,
                   false, false, 0, 0, 0, 0, "", TerminalGraphics::cells},
        AnswerCase{"only_da1_as_tmux_and_screen", "\x1b[?1;2c", false, false, false, 0, 0, 0, 0, "",
                   TerminalGraphics::cells},
        // Keys typed before the answers came, and after the last: kept in order, the Esc key and
        // an arrow's sequence among them; a report no question asked (CSI 8 t) is no key.
        AnswerCase{"keys_among_the_answers",
                   "q\x1b\x1b[A\x1b[8;24;80t\x1b]4;1;rgb:00/00/00\a x\x1b[?62;22c\x1b[Bz", false,
                   false, true, 0, 0, 0, 0, "q\x1b\x1b[A x\x1b[Bz", TerminalGraphics::palette}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalAnswers, UnfinishedAtTheDeadlineAreKeys) {
  host::ReplyReader reader;
  reader.feed("a\x1b[?6");
  EXPECT_FALSE(reader.replies().complete);
  EXPECT_EQ(reader.take_keys(), "a\x1b[?6");
}

TEST(TerminalAnswers, AKeyDecoderDropsAnswersThatCameTooLate) {
  const std::string late = "\x1b[?62;c\x1b]4;1;rgb:00/00/00\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[6;20;9tq";
  const auto keys = host::decode_terminal_keys(late.data(), late.size());
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].character, 'q');
  // An Esc alone still is the Esc key.
  const auto esc = host::decode_terminal_keys("\x1b", 1);
  ASSERT_EQ(esc.size(), 1u);
  EXPECT_EQ(esc[0].character, 0x1B);
}

TEST(TerminalQuestions, EndWithDa1AndAskNoKittyQuestionThroughAMultiplexer) {
  for (const Multiplexer m : {Multiplexer::none, Multiplexer::tmux, Multiplexer::screen}) {
    const std::string q = host::terminal_questions(m);
    EXPECT_TRUE(q.ends_with("\x1b[c"));
    EXPECT_NE(q.find("\x1b]4;1;?\x1b\\"), std::string::npos);
    EXPECT_NE(q.find("\x1b[14t"), std::string::npos);
    EXPECT_NE(q.find("\x1b[16t"), std::string::npos);
    EXPECT_EQ(q.find("\x1b_G") != std::string::npos, m == Multiplexer::none);
  }
}

TEST(TerminalGraphicsChoice, FollowsTheMultiplexer) {
  host::TerminalReplies unanswered;
  unanswered.complete = true;
  EXPECT_EQ(host::choose_terminal_graphics(unanswered, Multiplexer::tmux),
            TerminalGraphics::palette);
  host::TerminalReplies answered = unanswered;
  answered.palette_answered = true;
  EXPECT_EQ(host::choose_terminal_graphics(answered, Multiplexer::screen), TerminalGraphics::cells);
}

TEST(TerminalGraphicsSetting, TakesItsValuesAndRefusesOthers) {
  EXPECT_TRUE(host::terminal_graphics_setting(nullptr).known);
  EXPECT_FALSE(host::terminal_graphics_setting(nullptr).forced);
  EXPECT_FALSE(host::terminal_graphics_setting("").forced);
  EXPECT_EQ(host::terminal_graphics_setting("cells").forced, TerminalGraphics::cells);
  EXPECT_EQ(host::terminal_graphics_setting("palette").forced, TerminalGraphics::palette);
  for (const char* bad : {"Cells", "sixel ", "bogus"})
    EXPECT_FALSE(host::terminal_graphics_setting(bad).known) << bad;
}

// The OSC 4 strings of one update, each as its list of "index;rgb:rr/gg/bb".
std::vector<std::vector<std::string>> osc4_strings(const std::string& out) {
  std::vector<std::vector<std::string>> strings;
  for (std::size_t at = 0; (at = out.find("\x1b]4;", at)) != std::string::npos;) {
    const std::size_t end = out.find("\x1b\\", at);
    const std::string body = out.substr(at + 4, end - at - 4);
    std::vector<std::string> entries;
    std::size_t from = 0;
    while (from < body.size()) {
      const std::size_t first = body.find(';', from);
      const std::size_t second = body.find(';', first + 1);
      entries.push_back(
          body.substr(from, (second == std::string::npos ? body.size() : second) - from));
      from = second == std::string::npos ? body.size() : second + 1;
    }
    strings.push_back(entries);
    at = end;
  }
  return strings;
}

TEST(TerminalPalette, SetsEveryEntryFirstThenOnlyThoseThatChanged) {
  pc::Palette dac{};
  for (int i = 0; i < 256; ++i) dac[i] = {static_cast<std::uint8_t>(i % 64), 0, 63};
  host::TerminalPalette palette;
  std::string out;
  palette.update(dac, out);
  auto strings = osc4_strings(out);
  ASSERT_EQ(strings.size(), 2u);  // 256 entries, at most 128 a string
  EXPECT_EQ(strings[0].size(), 128u);
  EXPECT_EQ(strings[1].size(), 128u);
  EXPECT_EQ(strings[0][0], "0;rgb:00/00/ff");
  EXPECT_EQ(strings[0][63], "63;rgb:ff/00/ff");
  EXPECT_EQ(strings[1][127], "255;rgb:ff/00/ff");
  EXPECT_TRUE(out.ends_with("\x1b\\\x1b[H")) << "xterm shows a new palette at its next output";

  out.clear();
  palette.update(dac, out);
  EXPECT_EQ(out, "") << "nothing changed, nothing sent";

  dac[7].red = 40;
  dac[200].green = 1;
  palette.update(dac, out);
  strings = osc4_strings(out);
  ASSERT_EQ(strings.size(), 1u);
  EXPECT_EQ(strings[0], (std::vector<std::string>{"7;rgb:a2/00/ff", "200;rgb:20/04/ff"}));

  palette.forget();
  out.clear();
  palette.update(dac, out);
  EXPECT_EQ(osc4_strings(out).size(), 2u) << "a palette not known is set whole";
}

TEST(TerminalPalette, RestoresEveryEntryByNameInStringsOf128) {
  const std::string restore(host::TerminalPalette::restore_sequence());
  std::string expected;
  for (int first : {0, 128}) {
    expected += "\x1b]104";
    for (int i = first; i < first + 128; ++i) expected += ";" + std::to_string(i);
    expected += "\x1b\\";
  }
  EXPECT_EQ(restore, expected);
}

}  // namespace

namespace {

struct CutCase {
  const char* name;
  std::string bytes;
  std::size_t start;  // where the unfinished sequence begins
};

void PrintTo(const CutCase& c, std::ostream* out) {
  *out << c.name;
}

class UnfinishedSequence : public ::testing::TestWithParam<CutCase> {};

TEST_P(UnfinishedSequence, IsFoundWhereItBegins) {
  const CutCase& c = GetParam();
  EXPECT_EQ(host::unfinished_sequence_start(c.bytes.data(), c.bytes.size()), c.start);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, UnfinishedSequence,
    ::testing::Values(CutCase{"none", "ab", 2}, CutCase{"whole_arrow", "a\x1b[A", 4},
                      CutCase{"lone_escape", "a\x1b", 1}, CutCase{"cut_reply", "q\x1b[?6", 1},
                      CutCase{"cut_string", "q\x1b]4;1;rgb:00", 1},
                      CutCase{"string_cut_in_its_terminator", "q\x1b]4;1;rgb:00\x1b", 1},
                      CutCase{"whole_string", "q\x1b]4;1;rgb:00\x1b\\", 15},
                      CutCase{"string_ended_by_bel", "\x1b]4;1;x\a", 8},
                      CutCase{"alt_and_a_key", "\x1bx", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
