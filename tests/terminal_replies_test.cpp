// What terminals answer to the questions asked as the graphics screen is taken, as each terminal
// here answers them, read out from among the keys typed meanwhile; the way of drawing chosen from
// the answers; the palette kept as the DAC's; and the sixel image.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/terminal/sixel_picture.h"
#include "host/terminal/terminal_graphics.h"
#include "host/terminal/terminal_palette.h"
#include "host/terminal/terminal_query.h"
#include "host/terminal/terminal_replies.h"
#include "pc/dac_colour.h"

namespace {

using host::Multiplexer;

// The DAC's entries in 8-bit colour, as the DAC widens them.
pc::Colours widened(const pc::Palette& palette) {
  pc::Colours colours{};
  for (int i = 0; i < 256; ++i)
    colours[i] = {pc::widen_6_to_8(palette[i].red), pc::widen_6_to_8(palette[i].green),
                  pc::widen_6_to_8(palette[i].blue)};
  return colours;
}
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

// The pixel values shown get the terminal's entries from 16 on, in the order they appear; the
// ANSI colours 0 to 15 are never touched.
TEST(TerminalPalette, SetsTheShownValuesEntriesFirstThenOnlyThoseThatChanged) {
  pc::Palette dac{};
  for (int i = 0; i < 256; ++i) dac[i] = {static_cast<std::uint8_t>(i % 64), 0, 63};
  pc::ScreenPixels pixels{};
  for (std::size_t p = 0; p < pixels.size(); ++p)
    pixels[p] = static_cast<std::uint8_t>(p < 160 ? 200 - p : 7);  // 200 down to 41, then 7
  host::PaletteEntries entries;
  ASSERT_TRUE(entries.take(pixels));
  EXPECT_EQ(entries.entries()[200], 16);
  EXPECT_EQ(entries.entries()[41], 16 + 159);
  EXPECT_EQ(entries.entries()[7], 16 + 160);
  host::TerminalPalette palette;
  std::string out;
  palette.update(widened(dac), entries, out);
  auto strings = osc4_strings(out);
  ASSERT_EQ(strings.size(), 2u);  // 161 entries, at most 128 a string
  EXPECT_EQ(strings[0].size(), 128u);
  EXPECT_EQ(strings[1].size(), 33u);
  EXPECT_EQ(strings[0][0], "16;rgb:20/00/ff");    // value 200: red 200 % 64 = 8
  EXPECT_EQ(strings[1][32], "176;rgb:1c/00/ff");  // value 7
  EXPECT_TRUE(out.ends_with("\x1b\\\x1b[H")) << "xterm shows a new palette at its next output";

  out.clear();
  palette.update(widened(dac), entries, out);
  EXPECT_EQ(out, "") << "nothing changed, nothing sent";

  dac[7].red = 40;
  dac[200].green = 1;
  dac[3].red = 5;  // not shown: no entry
  palette.update(widened(dac), entries, out);
  strings = osc4_strings(out);
  ASSERT_EQ(strings.size(), 1u);
  EXPECT_EQ(strings[0], (std::vector<std::string>{"16;rgb:20/04/ff", "176;rgb:a2/00/ff"}));

  palette.forget();
  out.clear();
  palette.update(widened(dac), entries, out);
  EXPECT_EQ(osc4_strings(out).size(), 2u) << "a palette not known is set whole";
}

TEST(TerminalPalette, HasNoEntryForMoreThan240Values) {
  pc::ScreenPixels pixels{};
  for (std::size_t p = 0; p < pixels.size(); ++p) pixels[p] = static_cast<std::uint8_t>(p % 241);
  host::PaletteEntries entries;
  EXPECT_FALSE(entries.take(pixels));
  for (std::size_t p = 0; p < pixels.size(); ++p) pixels[p] = static_cast<std::uint8_t>(p % 240);
  entries.forget();
  EXPECT_TRUE(entries.take(pixels));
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

// The sixel image decoded again, as xterm draws it: every pixel of the scaled picture in its
// register's colour, the registers the DAC's colours in whole percents.

namespace {

struct Decoded {
  int width = 0, height = 0;
  std::vector<int> colour;  // percents r << 16 | g << 8 | b, -1 where nothing was drawn
  int registers = 0;
};

Decoded decode_sixel(const std::string& image) {
  Decoded d;
  std::size_t i = image.find('q');
  EXPECT_EQ(image.substr(0, 2), "\x1bP");
  EXPECT_TRUE(image.ends_with("\x1b\\"));
  ++i;
  const auto number = [&] {
    int n = 0;
    while (i < image.size() && std::isdigit(static_cast<unsigned char>(image[i])))
      n = n * 10 + (image[i++] - '0');
    return n;
  };
  EXPECT_EQ(image[i], '"');
  ++i;
  number(), ++i, number(), ++i;
  d.width = number();
  ++i;
  d.height = number();
  d.colour.assign(std::size_t(d.width) * d.height, -1);
  std::vector<int> registers(1024, -1);
  int current = 0, x = 0, band = 0;
  while (i < image.size() && image[i] != '\x1b') {
    const char c = image[i];
    if (c == '#') {
      ++i;
      const int reg = number();
      // A definition leaves the colour drawn with as it was (xterm); '#n' alone selects.
      if (image[i] != ';') current = reg;
      if (image[i] == ';') {
        ++i;
        EXPECT_EQ(number(), 2);
        ++i;
        const int r = number();
        ++i;
        const int g = number();
        ++i;
        const int b = number();
        registers[reg] = r << 16 | g << 8 | b;
        ++d.registers;
      }
    } else if (c == '$') {
      x = 0, ++i;
    } else if (c == '-') {
      x = 0, band += 6, ++i;
    } else {
      int count = 1;
      if (c == '!') {
        ++i;
        count = number();
      }
      const int bits = image[i++] - '?';
      for (int n = 0; n < count; ++n, ++x)
        for (int r = 0; r < 6; ++r)
          if (bits & 1 << r) {
            EXPECT_LT(x, d.width);
            EXPECT_LT(band + r, d.height);
            d.colour[std::size_t(band + r) * d.width + x] = registers[current];
          }
    }
  }
  return d;
}

TEST(SixelPicture, DecodesToTheScaledPictureInTheDacsColours) {
  pc::Frame frame;
  for (int i = 0; i < 256; ++i) frame.palette[i] = {static_cast<std::uint8_t>(i % 64), 0, 0};
  frame.palette[7] = {63, 20, 0};
  frame.colours = widened(frame.palette);
  for (int y = 0; y < pc::screen_height; ++y)
    for (int x = 0; x < pc::screen_width; ++x)
      frame.pixels[std::size_t(y) * pc::screen_width + x] =
          static_cast<std::uint8_t>((x / 3 + y / 5) % 3 == 0 ? 7 : (x * x + y * y) / 97 % 256);
  const host::SixelLayout layout = host::fit_sixel_picture(100, 40, 6, 13, 1000, 1000);
  ASSERT_EQ(layout.width_px, 600);
  ASSERT_EQ(layout.height_px, 450);
  std::string image;
  host::encode_sixel(frame, layout, image);
  const Decoded d = decode_sixel(image);
  ASSERT_EQ(d.width, 600);
  ASSERT_EQ(d.height, 450);
  EXPECT_EQ(d.registers, 65) << "one register a colour shown: 64 reds and the orange";
  const auto percent = [](int dac) { return (pc::widen_6_to_8(dac) * 100 + 127) / 255; };
  for (int y = 0; y < 450; ++y) {
    for (int x = 0; x < 600; ++x) {
      const auto& c = frame.palette[frame.pixels[std::size_t(y * 200 / 450) * 320 + x * 320 / 600]];
      const int want = percent(c.red) << 16 | percent(c.green) << 8 | percent(c.blue);
      ASSERT_EQ(d.colour[std::size_t(y) * 600 + x], want) << x << "," << y;
    }
  }
}

// Rings around a few middles in a ramp that rises and falls, as the lamp's field and palette
// are: values of one colour far apart, passes that paint over what later ones paint again.
class SixelOfRings : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SixelOfRings, DecodesPixelForPixelWithEachColourDefinedOnce) {
  pc::Frame frame;
  for (int i = 0; i < 256; ++i)
    frame.palette[i] = {static_cast<std::uint8_t>(i % 128 < 64 ? i % 64 : 63 - i % 64), 0, 0};
  frame.colours = widened(frame.palette);
  const int middles[][2] = {{60, 50}, {200, 80}, {120, 170}, {290, 180}};
  std::set<int> shown;
  for (int y = 0; y < pc::screen_height; ++y) {
    for (int x = 0; x < pc::screen_width; ++x) {
      double value = 0;
      for (const auto& m : middles)
        value += 4000.0 / (100 + (x - m[0]) * (x - m[0]) + (y - m[1]) * (y - m[1]));
      const auto pixel = static_cast<std::uint8_t>(std::min(255.0, value * 8));
      frame.pixels[std::size_t(y) * pc::screen_width + x] = pixel;
      shown.insert(frame.palette[pixel].red);
    }
  }
  const auto [width, height] = GetParam();
  std::string image;
  host::encode_sixel(frame, host::SixelLayout{width, height, 0, 0}, image);
  const Decoded d = decode_sixel(image);
  ASSERT_EQ(d.width, width);
  ASSERT_EQ(d.height, height);
  EXPECT_EQ(d.registers, static_cast<int>(shown.size())) << "a colour defined more than once";
  const auto percent = [](int dac) { return (pc::widen_6_to_8(dac) * 100 + 127) / 255; };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto& c = frame.palette[frame.pixels[std::size_t(y * 200 / height) * 320 +
                                                 std::size_t(x * 320 / width)]];
      ASSERT_EQ(d.colour[std::size_t(y) * width + x], percent(c.red) << 16) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SixelPicture, SixelOfRings,
                         testing::Values(std::pair{320, 200}, std::pair{640, 480},
                                         std::pair{960, 720}, std::pair{1000, 750}));

TEST(SixelPicture, FewerRegistersTakeCoarserColoursAndRunsAreRepeats) {
  pc::Frame frame;
  for (int i = 0; i < 256; ++i) frame.palette[i] = {static_cast<std::uint8_t>(i / 4), 0, 0};
  frame.colours = widened(frame.palette);
  for (int y = 0; y < pc::screen_height; ++y)
    for (int x = 0; x < pc::screen_width; ++x)
      frame.pixels[std::size_t(y) * pc::screen_width + x] =
          static_cast<std::uint8_t>(x * 256 / 320);
  const host::SixelLayout layout{320, 240, 0, 0};
  std::string image;
  host::encode_sixel(frame, layout, image, 16);
  const Decoded d = decode_sixel(image);
  EXPECT_LE(d.registers, 16);
  for (const int colour : d.colour) EXPECT_NE(colour, -1);
  // Vertical stripes: each band is one run a colour, so the image stays small.
  EXPECT_LT(image.size(), 40u * 16 * 12);
}

TEST(SixelPicture, IsTheLargest4To3OffTheLastRowWithinTheTerminalsLimit) {
  // xterm 100 x 40 of 6 x 13: 600 x 507 off the last row; 4:3 whole: 600 x 450.
  auto l = host::fit_sixel_picture(100, 40, 6, 13, 1000, 1000);
  EXPECT_EQ(l.width_px, 600);
  EXPECT_EQ(l.height_px, 450);
  EXPECT_EQ(l.left_column, 0);
  EXPECT_GE(l.top_row, 0);
  EXPECT_LE(l.top_row * 13 + 450, 39 * 13);
  // A large window: xterm's limit holds it to 1000 wide.
  l = host::fit_sixel_picture(240, 67, 8, 16, 1000, 1000);
  EXPECT_EQ(l.width_px, 1000);
  EXPECT_EQ(l.height_px, 750);
  EXPECT_EQ(l.left_column, 58);  // centred 460 px in: cell 57.5, the nearer whole one
  // Nothing fits: no picture.
  EXPECT_EQ(host::fit_sixel_picture(1, 2, 1, 1, 1000, 1000).width_px, 0);
}

}  // namespace

namespace {

// XTSMGRAPHICS as xterm answers it, and as mlterm does (its geometry answer is malformed).
TEST(TerminalAnswers, GiveTheSixelLimitsAndMakeSixelTheChoiceWithTheCellsKnown) {
  host::ReplyReader xterm;
  xterm.feed(
      "\x1b]4;1;rgb:cdcd/0000/0000\a\x1b[?1;0;1024S\x1b[?2;0;1000;1000S"
      "\x1b[?63;1;2;4;6;9;15;16;22;28c");
  EXPECT_EQ(xterm.replies().colour_registers, 1024);
  EXPECT_EQ(xterm.replies().sixel_max_width_px, 1000);
  EXPECT_EQ(xterm.replies().sixel_max_height_px, 1000);
  EXPECT_EQ(xterm.take_keys(), "");
  EXPECT_EQ(host::choose_terminal_graphics(xterm.replies(), Multiplexer::none, true),
            TerminalGraphics::sixel);
  EXPECT_EQ(host::choose_terminal_graphics(xterm.replies(), Multiplexer::none, false),
            TerminalGraphics::palette)
      << "no sixel without the cells' size";

  host::ReplyReader mlterm;
  mlterm.feed(
      "\x1b[4;760;1000t\x1b[6;19;10t\x1b[?1;0;1024S\x1b[?1;3;0S"
      "\x1b[?63;1;2;3;4;6;7;15;18;22;29c");
  EXPECT_EQ(mlterm.replies().sixel_max_width_px, 0);
  int w = 0, h = 0;
  mlterm.replies().cell_size(100, 40, w, h);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 19);
  EXPECT_EQ(mlterm.take_keys(), "");

  host::TerminalReplies area;  // only the text area: cells from it
  area.text_area_width_px = 800;
  area.text_area_height_px = 600;
  area.cell_size(100, 40, w, h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 15);
}

}  // namespace
