// The real lavalamp as a job of a job-control shell in a pseudo-terminal (job_shell.cpp): Ctrl-Z
// in each phase, fg and bg, a start in the background, a stop from elsewhere. While the job is
// stopped the terminal must be exactly as the shell gave it; once continued in the foreground
// the whole picture is back and a key ends the run.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "child_process.h"
#include "drawn_cells.h"
#include "terminal_expectations.h"

namespace reliability {
namespace {

using namespace std::chrono_literals;

const std::string lavalamp = LAVALAMP_BINARY;
constexpr Millis patience = 20s;
constexpr std::string_view ctrl_z = "\x1a";

Launch job(Start start, int input_fd = -1) {
  return Launch{start, input_fd, terminal_environment(), {}};
}

// What the terminal got from the last entry to the graphics screen on.
std::string_view since_last_entry(const TerminalChild& child) {
  const std::string& screen = child.screen();
  const std::size_t entered = screen.rfind(enter_alternate_screen);
  return entered == std::string::npos ? std::string_view()
                                      : std::string_view(screen).substr(entered);
}

// The job stopped by `signal_number` with the terminal as the shell gave it, and nothing drawn
// while it stays stopped.
void expect_stopped_and_given_back(TerminalChild& child, int signal_number) {
  const auto stopped = child.wait_stopped(patience);
  ASSERT_TRUE(stopped) << "the job did not stop" << transcript(child);
  EXPECT_EQ(*stopped, signal_number) << sigabbrev_np(*stopped) << transcript(child);
  expect_terminal_given_back(child);
  const std::size_t before = child.screen().size();
  child.pump(300ms);
  EXPECT_EQ(child.screen().size(), before) << "written to while stopped" << transcript(child);
}

// Continued in the foreground: the graphics screen entered anew and the whole picture drawn, the
// keys raw again.
void expect_picture_back(TerminalChild& child, const CellExtent& picture) {
  const std::size_t continued = child.screen().size();
  child.continue_in_foreground();
  ASSERT_TRUE(child.wait_for(enter_alternate_screen, patience, continued))
      << "the picture did not come back" << transcript(child);
  child.pump(700ms);
  // A sixel image, which a slow build may take longer to make: until the first one has come.
  const char* forced = std::getenv("LAVALAMP_TERMINAL_GRAPHICS");
  if (forced && std::string_view(forced) == "sixel") {
    ASSERT_TRUE(child.wait_for(sixel_image_start, patience, continued)) << transcript(child);
  }
  EXPECT_TRUE(modes_are_raw(child.modes())) << "keys no longer raw";
  const CellExtent redrawn = drawn_picture(since_last_entry(child));
  if (picture.cells > 0) {
    EXPECT_EQ(redrawn.columns(), picture.columns());
    EXPECT_EQ(redrawn.rows(), picture.rows());
    // Every cell of it, not just what changed while the job was stopped.
    EXPECT_GE(redrawn.cells, picture.columns() * picture.rows()) << transcript(child);
  } else {
    EXPECT_GT(redrawn.cells, 0) << transcript(child);
  }
}

void expect_key_ends_the_run(TerminalChild& child) {
  child.type("q");
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "a key did not end the run" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 0) << describe(*ending) << transcript(child);
  EXPECT_NE(child.screen().rfind(farewell_start), std::string::npos) << transcript(child);
  expect_terminal_given_back(child);
}

enum class Phase { painting, animation };

class CtrlZ : public testing::TestWithParam<Phase> {};

TEST_P(CtrlZ, GivesTheTerminalBackStopsAndRedrawsTheWholePictureOnFg) {
  TerminalChild child(lavalamp, 100, 40, job(Start::foreground_job));
  CellExtent picture;
  if (GetParam() == Phase::painting) {
    start_picture(child, "2000");  // seconds of painting
    child.pump(300ms);
  } else {
    start_picture(child, "1");
    child.pump(1500ms);  // one point is painted in well under that
    picture = drawn_picture(since_last_entry(child));
    ASSERT_GT(picture.cells, 0) << transcript(child);
  }
  child.type(ctrl_z);
  expect_stopped_and_given_back(child, SIGTSTP);
  expect_picture_back(child, picture);
  if (GetParam() == Phase::painting) {
    // The painting goes on to its end; the key waits for the first key test.
    ASSERT_TRUE(child.wait_for(std::string(set_title) + "Attempt at a Lava Lamp Simulation\a", 60s,
                               child.screen().rfind(enter_alternate_screen)))
        << transcript(child);
  }
  expect_key_ends_the_run(child);
}

INSTANTIATE_TEST_SUITE_P(JobControl, CtrlZ, testing::Values(Phase::painting, Phase::animation),
                         [](const auto& info) {
                           return std::string(info.param == Phase::painting ? "InThePainting"
                                                                            : "InTheAnimation");
                         });

// A terminal that never answers: Ctrl-Z stops the job during the wait for its answers, before a
// picture; fg asks again, and SIGTERM during that wait ends the run at once, again before one.
TEST(JobControl, StopsAndEndsDuringTheWaitForASilentTerminal) {
  constexpr std::string_view da1_question = "\x1b[c";
  // Asked whatever way the other tests force: a forced way asks nothing.
  Launch launch = job(Start::foreground_job);
  launch.environment = with_variable(launch.environment, "LAVALAMP_TERMINAL_GRAPHICS", nullptr);
  TerminalChild child(lavalamp, 100, 40, launch);
  child.answer_nothing();
  start_picture(child, "1");
  ASSERT_TRUE(child.wait_for(da1_question, patience)) << transcript(child);
  std::size_t asked = child.screen().find(da1_question);
  child.type(ctrl_z);
  expect_stopped_and_given_back(child, SIGTSTP);
  EXPECT_EQ(drawn_picture(std::string_view(child.screen()).substr(asked)).cells, 0)
      << "a picture drawn before the stop" << transcript(child);
  const std::size_t continued = child.screen().size();
  child.continue_in_foreground();
  ASSERT_TRUE(child.wait_for(da1_question, patience, continued)) << "not asked again";
  asked = child.screen().find(da1_question, continued);
  child.send_signal(SIGTERM);
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 128 + SIGTERM)
      << describe(*ending) << transcript(child);
  EXPECT_EQ(drawn_picture(std::string_view(child.screen()).substr(asked)).cells, 0)
      << "a picture drawn before SIGTERM was served" << transcript(child);
  expect_terminal_given_back(child);
}

TEST(JobControl, CtrlZInTheDialogueStopsAsBeforeAndCtrlZWorksAgainInTheAnimation) {
  TerminalChild child(lavalamp, 100, 40, job(Start::foreground_job));
  ASSERT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
  child.type(ctrl_z);
  expect_stopped_and_given_back(child, SIGTSTP);
  EXPECT_EQ(child.screen().find(enter_alternate_screen), std::string::npos);
  child.continue_in_foreground();
  child.pump(200ms);
  start_picture(child, "1");
  child.pump(1500ms);
  const CellExtent picture = drawn_picture(since_last_entry(child));
  child.type(ctrl_z);
  expect_stopped_and_given_back(child, SIGTSTP);
  expect_picture_back(child, picture);
  expect_key_ends_the_run(child);
}

// Ended by Ctrl-C after fg: the shell's own lines ended the line the dialogue left open, so no
// line break is added before the shell's prompt.
void expect_ended_by_ctrl_c_without_an_empty_line(TerminalChild& child) {
  child.type("\x03");
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "Ctrl-C did not end the run" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 128 + SIGINT)
      << describe(*ending) << transcript(child);
  EXPECT_TRUE(child.screen().ends_with("\x1b[?1049l\x1b[23;0t")) << transcript(child);
  expect_terminal_given_back(child);
}

TEST(JobControl, CtrlCAfterFgLeavesNoEmptyLineBeforeThePrompt) {
  TerminalChild child(lavalamp, 100, 40, job(Start::foreground_job));
  ASSERT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
  child.type("1 9\n");  // both answers on one line: the second prompt's line stays open
  ASSERT_TRUE(child.wait_for(enter_alternate_screen, patience)) << transcript(child);
  child.pump(1500ms);
  child.type(ctrl_z);
  expect_stopped_and_given_back(child, SIGTSTP);
  expect_picture_back(child, CellExtent{});
  expect_ended_by_ctrl_c_without_an_empty_line(child);
}

TEST(JobControl, ContinuedInTheBackgroundItWaitsStoppedForTheTerminal) {
  TerminalChild child(lavalamp, 100, 40, job(Start::foreground_job));
  start_picture(child, "1");
  child.pump(1500ms);
  const CellExtent picture = drawn_picture(since_last_entry(child));
  child.type(ctrl_z);
  expect_stopped_and_given_back(child, SIGTSTP);
  // bg: the terminal stays the shell's; the job stops again as soon as it would take it.
  child.continue_in_background();
  expect_stopped_and_given_back(child, SIGTTOU);
  expect_picture_back(child, picture);
  expect_key_ends_the_run(child);
}

TEST(JobControl, StartedInTheBackgroundItStopsAtTheFirstPromptUntilFg) {
  TerminalChild child(lavalamp, 100, 40, job(Start::background_job));
  ASSERT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
  expect_stopped_and_given_back(child, SIGTTIN);
  child.continue_in_foreground();
  child.pump(200ms);
  start_picture(child, "1");
  child.pump(1000ms);
  expect_key_ends_the_run(child);
}

// `lavalamp < answers &`: nothing stops the dialogue; the picture waits for the terminal.
class AnsweredInTheBackground : public testing::Test {
 protected:
  AnsweredInTheBackground() {
    EXPECT_EQ(::write(answers_.write_end(), "1\n9\n", 4), 4);
    answers_.close_write_end();
  }
  Pipe answers_;
};

TEST_F(AnsweredInTheBackground, ThePictureWaitsStoppedUntilFg) {
  TerminalChild child(lavalamp, 100, 40, job(Start::background_job, answers_.read_end()));
  ASSERT_TRUE(child.wait_for("Bandwidth? ", patience)) << transcript(child);
  expect_stopped_and_given_back(child, SIGTTOU);
  EXPECT_EQ(child.screen().find(enter_alternate_screen), std::string::npos)
      << "drawn from the background";
  expect_picture_back(child, CellExtent{});
  expect_key_ends_the_run(child);
}

TEST_F(AnsweredInTheBackground, CtrlCAfterFgLeavesNoEmptyLineBeforeThePrompt) {
  TerminalChild child(lavalamp, 100, 40, job(Start::background_job, answers_.read_end()));
  ASSERT_TRUE(child.wait_for("Bandwidth? ", patience)) << transcript(child);
  ASSERT_EQ(child.wait_stopped(patience), SIGTTOU) << transcript(child);
  expect_picture_back(child, CellExtent{});
  expect_ended_by_ctrl_c_without_an_empty_line(child);
}

TEST_F(AnsweredInTheBackground, KilledWhileWaitingForTheTerminalItEndsAt143) {
  TerminalChild child(lavalamp, 100, 40, job(Start::background_job, answers_.read_end()));
  ASSERT_TRUE(child.wait_for("Bandwidth? ", patience)) << transcript(child);
  ASSERT_EQ(child.wait_stopped(patience), SIGTTOU) << transcript(child);
  // What a shell's `kill %1` does to a stopped job.
  child.send_signal(SIGTERM);
  child.continue_in_background();
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "no end after the termination" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 128 + SIGTERM)
      << describe(*ending) << transcript(child);
  EXPECT_EQ(child.screen().find(enter_alternate_screen), std::string::npos);
  EXPECT_TRUE(modes_equal(child.modes(), child.modes_at_start()));
}

TEST(JobControl, StoppedFromElsewhereThePictureIsTakenAnewWhenContinued) {
  TerminalChild child(lavalamp, 100, 40, job(Start::foreground_job));
  start_picture(child, "1");
  child.pump(1500ms);
  const CellExtent picture = drawn_picture(since_last_entry(child));
  child.send_signal(SIGSTOP);  // no chance to give anything back before the stop
  ASSERT_EQ(child.wait_stopped(patience), SIGSTOP) << transcript(child);
  const std::size_t stopped = child.screen().size();
  expect_picture_back(child, picture);
  // Given back and taken anew: whatever the shell did to the modes meanwhile is undone.
  EXPECT_NE(child.screen().find(leave_alternate_screen, stopped), std::string::npos);
  expect_key_ends_the_run(child);
}

}  // namespace
}  // namespace reliability
