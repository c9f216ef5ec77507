// The real lavalamp in terminals that are not the UTF-8, colour, 1:2-celled xterm the front end
// once took every terminal for: other locales, terminals TERM says cannot show the picture, and
// terminals that report the real shape of their cells.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "drawn_cells.h"

namespace reliability {
namespace {

using namespace std::chrono_literals;

const std::string lavalamp = LAVALAMP_BINARY;
constexpr Millis patience = 20s;

constexpr std::string_view enter_alternate_screen = "\x1b[?1049h";
constexpr std::string_view leave_alternate_screen = "\x1b[?1049l";
constexpr std::string_view clear_screen = "\x1b[2J";
constexpr std::string_view upper_half_block = "\xe2\x96\x80";

// A folder of the test's own, removed with it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lavalamp-kinds-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs one point to the picture, lets it stand, ends it with a key; true when all went well.
void run_one_picture(TerminalChild& child) {
  ASSERT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
  child.type("1\n9\n");
  ASSERT_TRUE(child.wait_for(enter_alternate_screen, patience)) << transcript(child);
  child.pump(1500ms);
  child.type("q");
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << transcript(child);
  ASSERT_TRUE(ending->exited && ending->status == 0) << describe(*ending) << transcript(child);
}

// --- locales ---

struct LocaleCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> variables;
  bool utf8;
  bool latin1_generated = false;  // LOCPATH points at a Latin-1 locale made for the test
};

void PrintTo(const LocaleCase& c, std::ostream* out) {
  *out << c.name;
}

class Locale : public testing::TestWithParam<LocaleCase> {};

TEST_P(Locale, HalfBlocksInUtf8AndNoByteAbove0x7FOtherwise) {
  const LocaleCase& c = GetParam();
  std::vector<std::string> env = terminal_environment();
  ScratchFolder folder;
  if (c.latin1_generated) {
    ASSERT_FALSE(folder.path().empty());
    const std::string command =
        "localedef -i en_US -f ISO-8859-1 '" + folder.path() + "/en_US.ISO-8859-1' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot make a Latin-1 locale";
    env = with_variable(env, "LOCPATH", folder.path().c_str());
  }
  for (const auto& [name, value] : c.variables) env = with_variable(env, name, value);

  TerminalChild child(lavalamp, 100, 40, env);
  ASSERT_NO_FATAL_FAILURE(run_one_picture(child));
  const std::string& screen = child.screen();
  const std::size_t drawn = screen.find(clear_screen, screen.find(enter_alternate_screen));
  const std::size_t left = screen.find(leave_alternate_screen, drawn);
  ASSERT_NE(left, std::string::npos) << transcript(child);
  const CellExtent picture = drawn_cells(std::string_view(screen).substr(drawn, left - drawn));
  // The picture is there either way: 100 x 38 cells at 1:2, from row 2.
  EXPECT_EQ(picture, (CellExtent{picture.cells, 2, 39, 1, 100})) << transcript(child);
  if (c.utf8) {
    EXPECT_NE(screen.find(upper_half_block), std::string::npos);
  } else {
    const auto high = std::find_if(screen.begin(), screen.end(),
                                   [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
    EXPECT_EQ(high, screen.end()) << "a byte above 0x7F at " << (high - screen.begin());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reliability, Locale,
    testing::Values(LocaleCase{"Utf8", {{"LANG", "C.UTF-8"}}, true},
                    LocaleCase{"Utf8SpelledLowerCase", {{"LC_CTYPE", "C.utf8"}}, true},
                    // Named but not installed: the name still says how the terminal encodes.
                    LocaleCase{"Utf8NotInstalled", {{"LANG", "xx_XX.UTF-8"}}, true},
                    LocaleCase{"C", {{"LANG", "C"}}, false},
                    LocaleCase{"NoLocaleAtAll", {{"LANG", nullptr}}, false},
                    LocaleCase{
                        "LcAllOverAUtf8Lang", {{"LANG", "C.UTF-8"}, {"LC_ALL", "POSIX"}}, false},
                    LocaleCase{"Latin1", {{"LANG", "en_US.ISO-8859-1"}}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- terminals that cannot show the picture ---

struct TermCase {
  const char* name;
  const char* term;  // nullptr: TERM not set
  const char* colorterm;
  bool shows_picture;
};

void PrintTo(const TermCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalKind : public testing::TestWithParam<TermCase> {};

TEST_P(TerminalKind, OneLineBeforeTheDialogueWhenItCannotShowThePicture) {
  const TermCase& c = GetParam();
  std::vector<std::string> env = with_variable(terminal_environment(), "TERM", c.term);
  env = with_variable(env, "COLORTERM", c.colorterm);
  TerminalChild child(lavalamp, 100, 40, env);
  if (c.shows_picture) {
    ASSERT_NO_FATAL_FAILURE(run_one_picture(child));
    EXPECT_EQ(child.errors(), "");
    return;
  }
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 1) << describe(*ending) << transcript(child);
  EXPECT_EQ(child.screen(), "") << "nothing written to the terminal, not even the title";
  EXPECT_EQ(std::count(child.errors().begin(), child.errors().end(), '\n'), 1) << child.errors();
  EXPECT_TRUE(child.errors().starts_with("lavalamp: ")) << child.errors();
  EXPECT_NE(child.errors().find(!c.term   ? std::string("TERM is not set")
                                : *c.term ? "TERM=" + std::string(c.term)
                                          : std::string("TERM is empty")),
            std::string::npos)
      << child.errors();
  EXPECT_TRUE(modes_equal(child.modes(), child.modes_at_start()));
}

INSTANTIATE_TEST_SUITE_P(
    Reliability, TerminalKind,
    testing::Values(TermCase{"Dumb", "dumb", nullptr, false},
                    TermCase{"Unset", nullptr, nullptr, false},
                    TermCase{"Empty", "", nullptr, false},
                    TermCase{"NoColours", "vt100", nullptr, false},
                    TermCase{"DumbThoughColourIsAnnounced", "dumb", "truecolor", false},
                    TermCase{"EightColours", "xterm", nullptr, true},
                    TermCase{"NoColoursByNameButAnnouncedTrueColour", "vt100", "truecolor", true},
                    // Not in terminfo here: given the benefit of the doubt.
                    TermCase{"UnknownToTerminfo", "lavalamp-test-terminal", nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the real shape of the cells ---

struct CellShapeCase {
  const char* name;
  int columns, rows, width_px, height_px;
  CellExtent picture;  // 1-based, worked out by hand from the 4:3 rule
};

void PrintTo(const CellShapeCase& c, std::ostream* out) {
  *out << c.name;
}

class ReportedCellShape : public testing::TestWithParam<CellShapeCase> {};

TEST_P(ReportedCellShape, LaysThePictureOutFourToThreeInTheRealCells) {
  const CellShapeCase& c = GetParam();
  TerminalChild child(lavalamp, 90, 30);  // a size none of the cases has: the resize is news
  ASSERT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
  child.type("1\n9\n");
  ASSERT_TRUE(child.wait_for(enter_alternate_screen, patience)) << transcript(child);
  child.pump(1500ms);
  const std::size_t before = child.screen().size();
  child.resize(c.columns, c.rows, c.width_px, c.height_px);
  ASSERT_TRUE(child.wait_for(clear_screen, patience, before)) << "no redraw" << transcript(child);
  child.pump(500ms);
  const CellExtent picture = drawn_cells(
      std::string_view(child.screen()).substr(child.screen().find(clear_screen, before)));
  EXPECT_EQ(picture, (CellExtent{picture.cells, c.picture.top, c.picture.bottom, c.picture.left,
                                 c.picture.right}))
      << picture.columns() << " x " << picture.rows() << " from " << picture.left << ", "
      << picture.top;
  child.type("q");
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending && ending->exited && ending->status == 0) << transcript(child);
}

INSTANTIATE_TEST_SUITE_P(
    Reliability, ReportedCellShape,
    testing::Values(
        // 8 x 15 cells: 50 rows are 750 px, 4:3 of them 1000 px, 125 columns from column 18.
        CellShapeCase{"Font8x15", 160, 50, 1280, 750, {0, 1, 50, 18, 142}},
        // xterm's 6 x 13: 100 columns are 600 px, 3:4 of them 450 px, 34.6 rows: 35, from row 3.
        CellShapeCase{"XtermFixed6x13", 100, 40, 600, 520, {0, 3, 37, 1, 100}},
        // No pixels: 1:2, 100 columns ask for 37.5 rows: 38 from row 2.
        CellShapeCase{"NoPixelsReported", 100, 40, 0, 0, {0, 2, 39, 1, 100}},
        // Square cells: 24 rows, 32 columns from column 25.
        CellShapeCase{"SquareCells", 80, 24, 640, 192, {0, 1, 24, 25, 56}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
