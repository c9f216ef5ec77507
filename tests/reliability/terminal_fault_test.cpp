// The real lavalamp in a pseudo-terminal, met with the faults users meet: a signal in each
// phase, input that ends or makes no sense, a window resized, a terminal that goes away, an
// output that is no terminal. Each run is bounded: a hang fails the test.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "child_process.h"
#include "drawn_cells.h"
#include "terminal_expectations.h"

namespace reliability {
namespace {

using namespace std::chrono_literals;

const std::string lavalamp = LAVALAMP_BINARY;
// Generous: a sanitizer build starts and paints many times slower.
constexpr Millis patience = 20s;

// --- signals ---

enum class Phase { dialogue, painting, animation };

class SignalInPhase : public testing::TestWithParam<std::tuple<int, Phase>> {};

TEST_P(SignalInPhase, RestoresTheTerminalAndExitsWith128PlusTheSignal) {
  const auto [signal_number, phase] = GetParam();
  TerminalChild child(lavalamp, 100, 40);
  switch (phase) {
    case Phase::dialogue:
      ASSERT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
      break;
    case Phase::painting:
      // Enough points that the picture takes seconds to paint.
      start_picture(child, "200");
      break;
    case Phase::animation:
      start_picture(child, "1");
      child.pump(1500ms);  // one point is painted in well under that
      break;
  }
  child.send_signal(signal_number);
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "no end after the signal" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 128 + signal_number)
      << describe(*ending) << transcript(child);
  EXPECT_EQ(child.errors(), "");
  expect_terminal_given_back(child);
  if (phase == Phase::dialogue) {
    EXPECT_EQ(child.screen().find(enter_alternate_screen), std::string::npos);
  }
}

std::string signal_case_name(const testing::TestParamInfo<std::tuple<int, Phase>>& info) {
  const char* phases[] = {"Dialogue", "Painting", "Animation"};
  return std::string(sigabbrev_np(std::get<0>(info.param))) +
         phases[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Reliability, SignalInPhase,
                         testing::Combine(testing::Values(SIGINT, SIGQUIT, SIGTERM, SIGHUP),
                                          testing::Values(Phase::dialogue, Phase::painting,
                                                          Phase::animation)),
                         signal_case_name);

// --- input the dialogue cannot use ---

struct RefusalCase {
  const char* name;
  const char* first_answer;
  const char* second_answer;  // nullptr: the first answer already ends the dialogue
  const char* message;        // after "lavalamp: "
};

class RefusedAnswer : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedAnswer, SaysWhatWasTypedOnALineOfItsOwnAndSwitchesNothing) {
  const RefusalCase& c = GetParam();
  TerminalChild child(lavalamp, 100, 40);
  ASSERT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
  child.type(c.first_answer);
  if (c.second_answer) {
    ASSERT_TRUE(child.wait_for("Bandwidth? ", patience)) << transcript(child);
    child.type(c.second_answer);
  }
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "no end after the answer" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 1) << describe(*ending) << transcript(child);
  EXPECT_EQ(child.errors(), std::string("lavalamp: ") + c.message + "\n");
  // Where the refusal comes, the screen stands at the start of a line: after the echo of an
  // answer's Enter, or after the line break that ends the prompt's line.
  EXPECT_TRUE(child.screen().ends_with("\r\n")) << transcript(child);
  EXPECT_FALSE(child.screen().ends_with("\r\n\r\n")) << "an empty line" << transcript(child);
  EXPECT_EQ(child.screen().find(enter_alternate_screen), std::string::npos) << transcript(child);
  EXPECT_TRUE(modes_equal(child.modes(), child.modes_at_start()));
}

INSTANTIATE_TEST_SUITE_P(
    Reliability, RefusedAnswer,
    testing::Values(
        RefusalCase{"EndOfInputAtTheFirstPrompt", "\x04", nullptr,
                    "the input ended before a number of points (1 to 7281) was typed"},
        RefusalCase{"GarbageAtTheFirstPrompt", "many\n", nullptr,
                    "'many' is not a number of points (1 to 7281)"},
        RefusalCase{"TextAfterTheCount", "10abc\n", nullptr,
                    "'abc' after 10 points is not a number; the bandwidth (-32768 to 32767, not 0) "
                    "was never asked for"},
        RefusalCase{"CountWrappingToOne", "65537\n", "8\n",
                    "'65537' is out of range for a number of points (1 to 7281)"},
        RefusalCase{"CountBeyond16Bits", "40000\n", "8\n",
                    "'40000' is out of range for a number of points (1 to 7281)"},
        RefusalCase{"EndOfInputAtTheSecondPrompt", "2\n", "\x04",
                    "the input ended before a bandwidth (-32768 to 32767, not 0) was typed"},
        RefusalCase{"GarbageAtTheSecondPrompt", "2\n", "wide\n",
                    "'wide' is not a bandwidth (-32768 to 32767, not 0)"},
        // Echoed by the terminal before the second prompt, shown again after it.
        RefusalCase{"GarbageTypedAheadOfTheSecondPrompt", "2\nwide\n", nullptr,
                    "'wide' is not a bandwidth (-32768 to 32767, not 0)"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- a resized terminal ---

struct ResizeCase {
  const char* name;
  int columns, rows;
};

class ResizedDuringTheAnimation : public testing::TestWithParam<ResizeCase> {};

TEST_P(ResizedDuringTheAnimation, FitsThePictureAgainAndKeysStillEndTheRun) {
  const ResizeCase& c = GetParam();
  TerminalChild child(lavalamp, 100, 40);
  start_picture(child, "1");
  child.pump(1500ms);
  const std::size_t before_resize = child.screen().size();
  const CellExtent old_picture = drawn_cells(
      std::string_view(child.screen())
          .substr(child.screen().find(clear_screen, child.screen().find(enter_alternate_screen))));

  child.resize(c.columns, c.rows);
  ASSERT_TRUE(child.wait_for(clear_screen, patience, before_resize))
      << "no redraw" << transcript(child);
  child.pump(500ms);
  const std::size_t redrawn = child.screen().find(clear_screen, before_resize);
  const std::string_view after = std::string_view(child.screen()).substr(redrawn);
  const CellExtent picture = drawn_cells(after);

  const bool too_small = c.columns < 20 || c.rows < 10;
  if (too_small) {
    EXPECT_NE(after.find("Terminal too small"), std::string_view::npos) << transcript(child);
    EXPECT_EQ(after.find(upper_half_block), std::string_view::npos) << "a picture drawn anyway";
    // From the top left, wrapped within the width: nothing reaches past the margin, where a
    // terminal with wrap off would write every further character over the last column.
    EXPECT_EQ(picture.top, 1);
    EXPECT_EQ(picture.left, 1);
    EXPECT_LE(picture.right, c.columns);
    EXPECT_LE(picture.bottom, c.rows);
  } else {
    ASSERT_GT(picture.cells, 0) << transcript(child);
    EXPECT_NE(picture, old_picture);
    EXPECT_GE(picture.left, 1);
    EXPECT_GE(picture.top, 1);
    EXPECT_LE(picture.right, c.columns);
    EXPECT_LE(picture.bottom, c.rows);
    // Centred, as large as fits, 4:3 with cells twice as tall as wide.
    EXPECT_LE(std::abs((picture.left - 1) - (c.columns - picture.right)), 1);
    EXPECT_LE(std::abs((picture.top - 1) - (c.rows - picture.bottom)), 1);
    EXPECT_TRUE(picture.columns() == c.columns || picture.rows() == c.rows);
    EXPECT_LE(std::abs(3 * picture.columns() - 8 * picture.rows()), 8)
        << picture.columns() << " x " << picture.rows();
  }

  child.type("q");
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "a key did not end the run" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 0) << describe(*ending) << transcript(child);
  EXPECT_NE(child.screen().find("Lava lamp-ish attempt", redrawn), std::string::npos);
  expect_terminal_given_back(child);
}

INSTANTIATE_TEST_SUITE_P(Reliability, ResizedDuringTheAnimation,
                         testing::Values(ResizeCase{"Smaller", 60, 20},
                                         ResizeCase{"Wider", 150, 30},
                                         ResizeCase{"TooNarrow", 19, 30},
                                         ResizeCase{"TooLow", 80, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- an output that goes away ---

// Closed as a window or a pane is closed. A session leader is told by the kernel with SIGHUP; a
// process without a controlling terminal (started by setsid, as launchers do) is told nothing,
// and finds its reads and writes failing at once: the same end, and no spinning on them.
class HungUp : public testing::TestWithParam<std::tuple<Start, Phase>> {};

TEST_P(HungUp, EndsAsAHangUpDoesWithinAFrame) {
  const auto [start, phase] = GetParam();
  TerminalChild child(lavalamp, 100, 40, Launch{start, -1, terminal_environment(), {}});
  if (phase == Phase::dialogue) {
    ASSERT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
  } else {
    start_picture(child, "1");
    child.pump(1500ms);
  }
  child.hang_up();
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "no end after the hang-up" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 128 + SIGHUP)
      << describe(*ending) << transcript(child);
}

INSTANTIATE_TEST_SUITE_P(Reliability, HungUp,
                         testing::Combine(testing::Values(Start::session_leader,
                                                          Start::no_controlling_terminal),
                                          testing::Values(Phase::dialogue, Phase::animation)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Start::session_leader
                                                  ? "Controlling"
                                                  : "WithoutAControllingTerminal") +
                                  (std::get<1>(info.param) == Phase::dialogue ? "InTheDialogue"
                                                                              : "InTheAnimation");
                         });

// --- a terminal that stops reading ---

// A stalled or frozen terminal emulator, or one stopped by XOFF: a signal is served all the
// same, the terminal given back as far as it takes it, and the status tells the signal.
class StalledTerminal : public testing::TestWithParam<std::tuple<int, Phase>> {};

TEST_P(StalledTerminal, StillServesTheSignal) {
  const auto [signal_number, phase] = GetParam();
  TerminalChild child(lavalamp, 100, 40);
  switch (phase) {
    case Phase::dialogue:
      // Flow control holds the terminal's output while the dialogue waits for an answer: the
      // shell's line the end would write cannot go.
      ASSERT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
      child.type("\x13");  // XOFF, Ctrl-S
      break;
    case Phase::painting:
      start_picture(child, "200");
      child.stall();
      break;
    case Phase::animation:
      start_picture(child, "1");
      child.pump(1500ms);
      child.stall();
      break;
  }
  child.send_signal(signal_number);
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "no end after the signal" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 128 + signal_number)
      << describe(*ending) << transcript(child);
  EXPECT_EQ(child.errors(), "");
  // What the terminal had not taken of the picture was dropped, so the screen was given back
  // even so; after XOFF only the shell's line end is left unwritten.
  if (phase == Phase::dialogue) {
    EXPECT_TRUE(modes_equal(child.modes(), child.modes_at_start()));
  } else {
    expect_terminal_given_back(child);
  }
}

INSTANTIATE_TEST_SUITE_P(Reliability, StalledTerminal,
                         testing::Combine(testing::Values(SIGINT, SIGTERM, SIGHUP),
                                          testing::Values(Phase::dialogue, Phase::painting,
                                                          Phase::animation)),
                         signal_case_name);

// --- no resources to be had ---

// Not in the AddressSanitizer build, which checks with UndefinedBehaviorSanitizer too: its check
// of every virtual call looks at memory through a pipe, which cannot be had here, and it then
// reports each such call as one on an invalid object.
#ifndef __SANITIZE_ADDRESS__
// With `ulimit -n` ever higher, each descriptor the run needs is the first one missing in turn:
// each is said in one line, with a non-zero status, before the dialogue, the terminal as found.
TEST(ScarceDescriptors, EachMissingOneIsSaidInOneLine) {
  const std::vector<std::string> expected = {
      "lavalamp: cannot open the terminal for drawing: Too many open files\n",
      "lavalamp: cannot create the mode switch's event descriptor: Too many open files\n",
      "lavalamp: cannot create the program's end descriptor: Too many open files\n"};
  std::vector<std::string> said;
  bool ran = false;
  // From the fewest the dynamic loader can start the program with.
  for (rlim_t limit = 4; limit < 32 && !ran; ++limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    TerminalChild child(
        lavalamp, 100, 40,
        Launch{Start::session_leader, -1, terminal_environment(), {{RLIMIT_NOFILE, limit}}});
    if (child.wait_for("How many points? ", patience)) {
      ran = true;
      child.type("1\n9\n");
      ASSERT_TRUE(child.wait_for(enter_alternate_screen, patience)) << transcript(child);
      child.type("q");
    }
    const auto ending = child.wait_exit(patience);
    ASSERT_TRUE(ending) << "no end" << transcript(child);
    if (ran) {
      EXPECT_TRUE(ending->exited && ending->status == 0) << describe(*ending) << transcript(child);
      break;
    }
    EXPECT_TRUE(ending->exited && ending->status == 1) << describe(*ending) << transcript(child);
    EXPECT_EQ(std::count(child.errors().begin(), child.errors().end(), '\n'), 1)
        << transcript(child);
    said.push_back(child.errors());
    EXPECT_EQ(child.screen(), "") << transcript(child);
    EXPECT_TRUE(modes_equal(child.modes(), child.modes_at_start()));
  }
  EXPECT_TRUE(ran) << "the run never started";
  EXPECT_EQ(said, expected);
}
#endif

// A thread stack as large as the stack's limit cannot be had when that limit is a terabyte. Not
// under ThreadSanitizer, whose fixed memory layout the stack's limit moves the mappings into: a
// program built with it does not start under that limit at all.
#ifndef __SANITIZE_THREAD__
TEST(ScarceResources, NoThreadForTheProgramIsSaidInOneLine) {
  TerminalChild child(
      lavalamp, 100, 40,
      Launch{Start::session_leader, -1, terminal_environment(), {{RLIMIT_STACK, rlim_t{1} << 40}}});
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "no end" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 1) << describe(*ending) << transcript(child);
  EXPECT_EQ(child.errors(),
            "lavalamp: cannot start the program's thread: Resource temporarily unavailable\n");
  EXPECT_EQ(child.screen(), "") << transcript(child);
  EXPECT_TRUE(modes_equal(child.modes(), child.modes_at_start()));
}
#endif

TEST(OutputThatIsNoTerminal, APipeClosedEarlyOrAClosedOutputIsRefusedInOneLine) {
  for (const bool closed_output : {false, true}) {
    SCOPED_TRACE(closed_output ? "standard output closed" : "a pipe closed by its reader");
    Pipe output, errors;
    output.close_read_end();  // no one will read what is written
    const int null_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = spawn_with_descriptors(
        lavalamp, null_input, closed_output ? -1 : output.write_end(), errors.write_end());
    ::close(null_input);
    errors.close_write_end();
    const auto ending = wait_for_ending(child, patience);
    ASSERT_TRUE(ending) << "no end";
    EXPECT_TRUE(ending->exited && ending->status == 1) << describe(*ending);
    const std::string said = errors.drain();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

}  // namespace
}  // namespace reliability
