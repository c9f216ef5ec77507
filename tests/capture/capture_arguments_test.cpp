// Bad command lines: each refused with one line on standard error, exit status 2, and no file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_run.h"

namespace {

struct BadArguments {
  const char* name;
  std::vector<std::string> arguments;  // "PNG" and "GIF" stand for paths in the test's folder
  const char* message;
};

void PrintTo(const BadArguments& bad, std::ostream* out) {
  *out << bad.name;
}

class Refused : public ::testing::TestWithParam<BadArguments> {};

TEST_P(Refused, WithOneLineAndStatus2) {
  const std::string png = testing_capture::scratch_path("out.png");
  const std::string gif = testing_capture::scratch_path("out.gif");
  std::vector<std::string> arguments;
  for (const auto& argument : GetParam().arguments) {
    arguments.push_back(argument == "PNG" ? png : argument == "GIF" ? gif : argument);
  }
  const auto run = testing_capture::run_capture_tool(arguments);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.err, std::string("lavalamp-capture: ") + GetParam().message + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(testing_capture::file_exists(png));
  EXPECT_FALSE(testing_capture::file_exists(gif));
}

const char* const no_points = "give the number of points with --points N (1 to 7281)";
const char* const no_bandwidth = "give the bandwidth with --bandwidth B (-32768 to 32767, not 0)";

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Refused,
    ::testing::Values(
        // The answers, refused as the dialogue refuses them, quoting what was given.
        BadArguments{"nothing", {}, no_points},
        BadArguments{"no_points", {"--bandwidth", "8", "--png", "PNG"}, no_points},
        BadArguments{"empty_points", {"--points=", "--bandwidth", "8", "--png", "PNG"}, no_points},
        BadArguments{"word_for_points",
                     {"--points", "many", "--bandwidth", "8", "--png", "PNG"},
                     "'many' is not a number of points (1 to 7281)"},
        BadArguments{"trailing_text",
                     {"--points", "10abc", "--bandwidth", "8", "--png", "PNG"},
                     "'10abc' is not a number of points (1 to 7281)"},
        BadArguments{"bare_hex_prefix",
                     {"--points", "0x", "--bandwidth", "8", "--png", "PNG"},
                     "'0x' is not a number of points (1 to 7281)"},
        BadArguments{"control_character_shown_as_question_mark",
                     {"--points", "1\x1b[2J", "--bandwidth", "8", "--png", "PNG"},
                     "'1?[2J' is not a number of points (1 to 7281)"},
        BadArguments{"zero_points",
                     {"--points", "0", "--bandwidth", "8", "--png", "PNG"},
                     "'0' is out of range for a number of points (1 to 7281)"},
        BadArguments{"one_too_many",
                     {"--points", "7282", "--bandwidth", "8", "--png", "PNG"},
                     "'7282' is out of range for a number of points (1 to 7281)"},
        BadArguments{"octal_too_many",
                     {"--points", "020000", "--bandwidth", "8", "--png", "PNG"},
                     "'020000' (8192) is out of range for a number of points (1 to 7281)"},
        // Beyond 16 bits: 40000 would be stored as -25536 and 65537 as 1 point.
        BadArguments{"count_beyond_16_bits",
                     {"--points", "40000", "--bandwidth", "8", "--png", "PNG"},
                     "'40000' is out of range for a number of points (1 to 7281)"},
        BadArguments{"count_wrapping_to_one",
                     {"--points", "65537", "--bandwidth", "8", "--png", "PNG"},
                     "'65537' is out of range for a number of points (1 to 7281)"},
        BadArguments{"no_bandwidth", {"--points", "5", "--png", "PNG"}, no_bandwidth},
        BadArguments{"word_for_bandwidth",
                     {"--points", "5", "--bandwidth", "wide", "--png", "PNG"},
                     "'wide' is not a bandwidth (-32768 to 32767, not 0)"},
        BadArguments{"zero_bandwidth",
                     {"--points", "5", "--bandwidth", "0x0", "--png", "PNG"},
                     "'0x0' (0) cannot be the bandwidth (-32768 to 32767, not 0)"},
        BadArguments{"bandwidth_wrapping_to_zero",
                     {"--points", "5", "--bandwidth", "-65536", "--png", "PNG"},
                     "'-65536' is out of range for a bandwidth (-32768 to 32767, not 0)"},
        // The tool's own options.
        BadArguments{"negative_steps",
                     {"--points", "5", "--bandwidth", "8", "--steps", "-1", "--png", "PNG"},
                     "--steps must be a whole number from 0 to 100000, not '-1'"},
        BadArguments{"huge_steps",
                     {"--points", "5", "--bandwidth", "8", "--steps", "100001", "--png", "PNG"},
                     "--steps must be a whole number from 0 to 100000, not '100001'"},
        BadArguments{"word_for_steps",
                     {"--points", "5", "--bandwidth", "8", "--steps", "ten", "--png", "PNG"},
                     "--steps must be a whole number from 0 to 100000, not 'ten'"},
        BadArguments{"scale_zero",
                     {"--points", "5", "--bandwidth", "8", "--scale", "0", "--png", "PNG"},
                     "--scale must be a whole number from 1 to 10, not '0'"},
        BadArguments{"scale_eleven",
                     {"--points", "5", "--bandwidth", "8", "--scale=11", "--png", "PNG"},
                     "--scale must be a whole number from 1 to 10, not '11'"},
        BadArguments{"negative_time",
                     {"--points", "5", "--bandwidth", "8", "--time", "-1", "--png", "PNG"},
                     "--time must be a whole number of seconds from 0 to 2147483647, not '-1'"},
        BadArguments{
            "time_past_32_bits",
            {"--points", "5", "--bandwidth", "8", "--time", "2147483648", "--png", "PNG"},
            "--time must be a whole number of seconds from 0 to 2147483647, not '2147483648'"},
        BadArguments{"unknown_option",
                     {"--points", "5", "--bandwidth", "8", "--frames", "3", "--png", "PNG"},
                     "unknown option '--frames'; see --help"},
        BadArguments{"stray_argument",
                     {"--points", "5", "--bandwidth", "8", "lamp.png"},
                     "unexpected argument 'lamp.png'; see --help"},
        BadArguments{
            "missing_value", {"--points", "5", "--bandwidth", "8", "--png"}, "--png needs a value"},
        BadArguments{"option_for_value",
                     {"--points", "5", "--bandwidth", "8", "--png", "--gif", "GIF"},
                     "--png needs a value"},
        BadArguments{"empty_file_name",
                     {"--points", "5", "--bandwidth", "8", "--png="},
                     "--png needs a file name"},
        BadArguments{"given_twice",
                     {"--points", "5", "--bandwidth", "8", "--png", "PNG", "--png", "PNG"},
                     "--png is given twice"},
        BadArguments{"nothing_to_write",
                     {"--points", "5", "--bandwidth", "8"},
                     "nothing to write; give --png FILE, --gif FILE or both"},
        BadArguments{"same_file",
                     {"--points", "5", "--bandwidth", "8", "--png", "PNG", "--gif", "PNG"},
                     "--png and --gif name the same file"},
        BadArguments{"both_on_standard_output",
                     {"--points", "5", "--bandwidth", "8", "--png", "-", "--gif", "-"},
                     "only one of --png and --gif can go to standard output"},
        BadArguments{"every_zero",
                     {"--points", "5", "--bandwidth", "8", "--every", "0", "--gif", "GIF"},
                     "--every must be a whole number from 1 to 100000, not '0'"},
        BadArguments{"every_word",
                     {"--points", "5", "--bandwidth", "8", "--every=2nd", "--gif", "GIF"},
                     "--every must be a whole number from 1 to 100000, not '2nd'"},
        BadArguments{"every_without_gif",
                     {"--points", "5", "--bandwidth", "8", "--every", "2", "--png", "PNG"},
                     "--every chooses the frames of a GIF; give --gif FILE"},
        BadArguments{"animation_without_steps",
                     {"--points", "5", "--bandwidth", "8", "--steps", "0", "--gif", "GIF"},
                     "--gif needs at least one step; --steps 0 runs none"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
