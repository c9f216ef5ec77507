// The settings lavalamp takes from the environment: a value it does not know is refused in one
// line that names the values it takes, with status 1, before anything is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "child_process.h"
#include "terminal_expectations.h"

namespace reliability {
namespace {

using namespace std::chrono_literals;

const std::string lavalamp = LAVALAMP_BINARY;
constexpr Millis patience = 20s;

struct SettingCase {
  const char* name;
  const char* variable;
  const char* value;
  const char* line;  // how the refusal begins after "lavalamp: "; the whole line for the border
};

void PrintTo(const SettingCase& c, std::ostream* out) {
  *out << c.name;
}

class UnknownSetting : public testing::TestWithParam<SettingCase> {};

TEST_P(UnknownSetting, IsRefusedInOneLineNamingTheValuesItTakes) {
  const SettingCase& c = GetParam();
  TerminalChild child(lavalamp, 100, 40,
                      with_variable(terminal_environment(), c.variable, c.value));
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 1) << describe(*ending) << transcript(child);
  EXPECT_TRUE(child.errors().starts_with("lavalamp: " + std::string(c.line))) << child.errors();
  EXPECT_EQ(std::count(child.errors().begin(), child.errors().end(), '\n'), 1) << child.errors();
  EXPECT_TRUE(child.errors().ends_with(")\n")) << child.errors();
  EXPECT_EQ(child.screen(), "") << "nothing written to the terminal, not even the title";
  EXPECT_TRUE(modes_equal(child.modes(), child.modes_at_start()));
}

INSTANTIATE_TEST_SUITE_P(
    Reliability, UnknownSetting,
    testing::Values(
        SettingCase{"Border", "LAVALAMP_BORDER", "bogus",
                    "LAVALAMP_BORDER=bogus is not a border lavalamp knows (black, overscan)"},
        SettingCase{"BorderInCapitals", "LAVALAMP_BORDER", "OVERSCAN",
                    "LAVALAMP_BORDER=OVERSCAN is not a border lavalamp knows (black, overscan)"},
        SettingCase{"TerminalGraphics", "LAVALAMP_TERMINAL_GRAPHICS", "sixels",
                    "LAVALAMP_TERMINAL_GRAPHICS=sixels is not a way lavalamp draws in a terminal "
                    "(cells, palette"},
        SettingCase{"Field", "LAVALAMP_FIELD", "exact",
                    "LAVALAMP_FIELD=exact is not a way lavalamp paints the field (fast, faithful)"},
        SettingCase{"Display", "LAVALAMP_DISPLAY", "bogus",
                    // the window only in a build that has one
                    "LAVALAMP_DISPLAY=bogus is not a display this build has ("}),
    [](const auto& info) { return std::string(info.param.name); });

// The values it knows start the run; the terminal shows no border, so both look alike there.
class KnownBorder : public testing::TestWithParam<const char*> {};

TEST_P(KnownBorder, StartsTheDialogue) {
  TerminalChild child(lavalamp, 100, 40,
                      with_variable(terminal_environment(), "LAVALAMP_BORDER", GetParam()));
  EXPECT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
  EXPECT_EQ(child.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Reliability, KnownBorder, testing::Values("black", "overscan", ""));

}  // namespace
}  // namespace reliability
