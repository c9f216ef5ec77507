// The hack's command line: the forms xscreensaver and its settings app use, the dialogue's own
// notation for the answers, and every refusal in one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/saver/saver_arguments.h"

namespace {

using Target = host::SaverOptions::Target;

host::SaverArguments parse(std::vector<std::string> words, const char* saver_window = nullptr) {
  std::vector<const char*> argv{"lavalamp-saver"};
  for (const auto& word : words) argv.push_back(word.c_str());
  return host::parse_saver_arguments(static_cast<int>(argv.size()), argv.data(), saver_window);
}

struct Accepted {
  const char* name;
  std::vector<std::string> words;
  const char* saver_window;
  int points, bandwidth;
  Target target;
  unsigned long window;
  int cycle;
};

void PrintTo(const Accepted& a, std::ostream* out) {
  *out << a.name;
}

class AcceptedLine : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedLine, GivesTheseOptions) {
  const Accepted& a = GetParam();
  const auto result = parse(a.words, a.saver_window);
  ASSERT_EQ(result.outcome, host::SaverArguments::Outcome::run) << result.refusal;
  EXPECT_EQ(result.options.points, a.points);
  EXPECT_EQ(result.options.bandwidth, a.bandwidth);
  EXPECT_EQ(result.options.target, a.target);
  EXPECT_EQ(result.options.window, a.window);
  EXPECT_EQ(result.options.cycle, a.cycle);
}

constexpr int dp = host::default_saver_points;
constexpr int db = host::default_saver_bandwidth;

INSTANTIATE_TEST_SUITE_P(
    CommandLines, AcceptedLine,
    ::testing::Values(
        Accepted{"nothing", {}, nullptr, dp, db, Target::own_window, 0, 0},
        Accepted{"root_one_dash", {"-root"}, nullptr, dp, db, Target::root, 0, 0},
        Accepted{"root_two_dashes", {"--root"}, nullptr, dp, db, Target::root, 0, 0},
        // xscreensaver sets the variable and passes --root: its window, not the real root.
        Accepted{"saver_window_beats_root",
                 {"--root"},
                 "0x2A0000B",
                 dp,
                 db,
                 Target::window_id,
                 0x2A0000B,
                 0},
        Accepted{
            "saver_window_lower_case", {}, "0x2a0000b", dp, db, Target::window_id, 0x2A0000B, 0},
        Accepted{"empty_saver_window_is_unset", {"-root"}, "", dp, db, Target::root, 0, 0},
        Accepted{"saver_window_decimal", {}, "44040203", dp, db, Target::window_id, 44040203, 0},
        // The settings app's preview: --root --window-id 0xHEX.
        Accepted{"preview",
                 {"--root", "--window-id", "0x1C00007"},
                 "0x1C00007",
                 dp,
                 db,
                 Target::window_id,
                 0x1C00007,
                 0},
        Accepted{"window_id_decimal",
                 {"-window-id", "12345"},
                 nullptr,
                 dp,
                 db,
                 Target::window_id,
                 12345,
                 0},
        Accepted{"window_id_beats_saver_window",
                 {"-window-id=0x10"},
                 "0x20",
                 dp,
                 db,
                 Target::window_id,
                 0x10,
                 0},
        Accepted{"answers_in_the_dialogues_notation",
                 {"-points", "010", "--bandwidth", "0x1f"},
                 nullptr,
                 8,
                 31,
                 Target::own_window,
                 0,
                 0},
        Accepted{"negative_bandwidth_as_the_next_word",
                 {"-bandwidth", "-4"},
                 nullptr,
                 dp,
                 -4,
                 Target::own_window,
                 0,
                 0},
        Accepted{"blanks_around_a_number",
                 {"-points", " 12 "},
                 nullptr,
                 12,
                 db,
                 Target::own_window,
                 0,
                 0},
        Accepted{"equals_forms",
                 {"-points=3", "--bandwidth=9", "--cycle=60"},
                 nullptr,
                 3,
                 9,
                 Target::own_window,
                 0,
                 60},
        Accepted{"the_last_value_counts",
                 {"-points", "3", "-points", "5"},
                 nullptr,
                 5,
                 db,
                 Target::own_window,
                 0,
                 0},
        Accepted{"cycle_and_fps",
                 {"-cycle", "300", "-fps", "-root"},
                 nullptr,
                 dp,
                 db,
                 Target::root,
                 0,
                 300}));

struct Refused {
  const char* name;
  std::vector<std::string> words;
  const char* saver_window;
  const char* line;
};

void PrintTo(const Refused& r, std::ostream* out) {
  *out << r.name;
}

class RefusedLine : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedLine, InOneLine) {
  const auto result = parse(GetParam().words, GetParam().saver_window);
  EXPECT_EQ(result.outcome, host::SaverArguments::Outcome::refused);
  EXPECT_EQ(result.refusal, std::string("lavalamp-saver: ") + GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, RefusedLine,
    ::testing::Values(
        Refused{"word_for_points",
                {"-points", "many"},
                nullptr,
                "-points must be a number of points from 1 to 7281, not 'many'"},
        Refused{"too_many_points",
                {"--points", "7282"},
                nullptr,
                "-points must be a number of points from 1 to 7281, not '7282'"},
        Refused{"octal_zero_points",
                {"-points", "00"},
                nullptr,
                "-points must be a number of points from 1 to 7281, not '00' (0)"},
        Refused{"zero_bandwidth",
                {"-bandwidth", "0x0"},
                nullptr,
                "-bandwidth must be a bandwidth from -32768 to 32767 but 0, not '0x0' (0)"},
        Refused{"wide_bandwidth",
                {"-bandwidth", "40000"},
                nullptr,
                "-bandwidth must be a bandwidth from -32768 to 32767 but 0, not '40000'"},
        Refused{"control_character",
                {"-bandwidth", "1\x1b[2J"},
                nullptr,
                "-bandwidth must be a bandwidth from -32768 to 32767 but 0, not '1?[2J'"},
        Refused{"time_not_decimal",
                {"-time", "0x10"},
                nullptr,
                "-time must be a whole number of seconds from 0 to 2147483647, not '0x10'"},
        Refused{"negative_cycle",
                {"-cycle", "-1"},
                nullptr,
                "-cycle must be a whole number of seconds from 0 to 86400, not '-1'"},
        Refused{"zero_window_id",
                {"-window-id", "0"},
                nullptr,
                "-window-id must be a window's id, in decimal or as 0xHEX, not '0'"},
        Refused{"window_id_beyond_29_bits",
                {"-window-id", "0x20000000"},
                nullptr,
                "-window-id must be a window's id, in decimal or as 0xHEX, not '0x20000000'"},
        Refused{"bad_saver_window",
                {"--root"},
                "0xZZ",
                "XSCREENSAVER_WINDOW must be a window's id, in decimal or as 0xHEX, not '0xZZ'"},
        Refused{"missing_value", {"-points"}, nullptr, "-points needs a value"},
        Refused{"unknown_option", {"-speed", "3"}, nullptr, "unknown option '-speed'; see -help"},
        Refused{"value_for_a_flag", {"-root=1"}, nullptr, "-root takes no value, not '-root=1'"},
        Refused{"value_for_fps", {"--fps=1"}, nullptr, "-fps takes no value, not '--fps=1'"},
        Refused{"empty_points",
                {"-points="},
                nullptr,
                "-points must be a number of points from 1 to 7281, not ''"},
        Refused{"empty_bandwidth",
                {"--bandwidth="},
                nullptr,
                "-bandwidth must be a bandwidth from -32768 to 32767 but 0, not ''"},
        Refused{"empty_window_id",
                {"-window-id="},
                nullptr,
                "-window-id must be a window's id, in decimal or as 0xHEX, not ''"},
        Refused{"stray_word", {"lamp"}, nullptr, "unexpected argument 'lamp'; see -help"}));

TEST(SaverHelp, IsAskedWithEitherDash) {
  EXPECT_EQ(parse({"-points", "3", "-help"}).outcome, host::SaverArguments::Outcome::help);
  EXPECT_EQ(parse({"--help"}).outcome, host::SaverArguments::Outcome::help);
  EXPECT_EQ(parse({"-h"}).outcome, host::SaverArguments::Outcome::help);
}

}  // namespace
