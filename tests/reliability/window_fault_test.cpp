// The real lavalamp with its window on a virtual X server, started from a pseudo-terminal: a
// signal in each phase closes the window and leaves the terminal as it was; the X server going
// away ends the run with one line, not a hang.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "child_process.h"
#include "terminal_expectations.h"
#include "virtual_x_server.h"

namespace reliability {
namespace {

using namespace std::chrono_literals;

const std::string lavalamp = LAVALAMP_BINARY;
// Only how long a wait for an event goes on before the test gives up: long enough for the
// sanitizer builds on a machine whose every core is busy.
constexpr Millis patience = 60s;
const std::string window_title = "Attempt at a Lava Lamp Simulation";

enum class Phase { dialogue, painting, animation };

const char* phase_name(Phase phase) {
  const char* names[] = {"Dialogue", "Painting", "Animation"};
  return names[static_cast<int>(phase)];
}

class WindowFault {
 protected:
  // Waits, reading the terminal, until the window is on the screen or off it.
  bool wait_for_window(TerminalChild& child, bool shown) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (x_.shows_window(window_title) != shown) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      child.pump(50ms);
    }
    return true;
  }

  // Starts lavalamp with its window and brings it to the phase.
  void reach(TerminalChild& child, Phase phase) {
    ASSERT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
    if (phase == Phase::dialogue) return;
    // Enough points for seconds of painting, or one for an animation that begins at once.
    child.type(phase == Phase::painting ? "200\n9\n" : "1\n9\n");
    ASSERT_TRUE(wait_for_window(child, true)) << "no window" << transcript(child);
    if (phase == Phase::animation) child.pump(1500ms);
  }

  void expect_terminal_untouched(const TerminalChild& child) {
    EXPECT_TRUE(modes_equal(child.modes(), child.modes_at_start())) << "termios changed";
    EXPECT_EQ(child.screen().find("\x1b[?1049h"), std::string::npos) << "the terminal was switched";
  }

  VirtualXServer x_;
};

class SignalWithTheWindow : public WindowFault,
                            public testing::TestWithParam<std::tuple<int, Phase>> {};

TEST_P(SignalWithTheWindow, ClosesTheWindowAndExitsWith128PlusTheSignal) {
  const auto [signal_number, phase] = GetParam();
  ASSERT_TRUE(x_.running()) << "Xvfb did not start";
  TerminalChild child(lavalamp, 100, 40, window_environment(x_.display()));
  reach(child, phase);
  child.send_signal(signal_number);
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "no end after the signal" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 128 + signal_number)
      << describe(*ending) << transcript(child);
  EXPECT_EQ(child.errors(), "");
  EXPECT_FALSE(x_.shows_window(window_title));
  expect_terminal_untouched(child);
}

INSTANTIATE_TEST_SUITE_P(Reliability, SignalWithTheWindow,
                         testing::Combine(testing::Values(SIGINT, SIGQUIT, SIGTERM, SIGHUP),
                                          testing::Values(Phase::dialogue, Phase::painting,
                                                          Phase::animation)),
                         [](const testing::TestParamInfo<std::tuple<int, Phase>>& info) {
                           return std::string(sigabbrev_np(std::get<0>(info.param))) +
                                  phase_name(std::get<1>(info.param));
                         });

class XServerEnds : public WindowFault, public testing::TestWithParam<Phase> {};

TEST_P(XServerEnds, TheRunEndsWithOneLineAndTheTerminalAsItWas) {
  ASSERT_TRUE(x_.running()) << "Xvfb did not start";
  TerminalChild child(lavalamp, 100, 40, window_environment(x_.display()));
  reach(child, GetParam());
  x_.stop();
  // In the dialogue nothing needs the display until the answers switch to the picture.
  if (GetParam() == Phase::dialogue) child.type("1\n9\n");
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "no end after the X server went away" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 1) << describe(*ending) << transcript(child);
  EXPECT_EQ(std::count(child.errors().begin(), child.errors().end(), '\n'), 1) << child.errors();
  EXPECT_NE(child.errors().find("display"), std::string::npos) << child.errors();
  expect_terminal_untouched(child);
}

INSTANTIATE_TEST_SUITE_P(Reliability, XServerEnds,
                         testing::Values(Phase::dialogue, Phase::painting, Phase::animation),
                         [](const auto& info) { return std::string(phase_name(info.param)); });

// --- no descriptors to be had ---

// Not in the AddressSanitizer build, which checks with UndefinedBehaviorSanitizer too: its check
// of every virtual call looks at memory through a pipe, which cannot be had here.
#ifndef __SANITIZE_ADDRESS__
// `ulimit -n` ever higher with a display set, the window chosen as a desktop's user has it: each
// run that cannot start says in one line what it could not have, and falls back on nothing (the
// terminal would want descriptors too); one of them is the display's connection.
TEST(ScarceDescriptorsWithADisplay, EachMissingOneIsSaidInOneLine) {
  VirtualXServer x;
  ASSERT_TRUE(x.running()) << "Xvfb did not start";
  const auto environment =
      with_variable(window_environment(x.display()), "LAVALAMP_DISPLAY", nullptr);
  const std::string scarce = ": Too many open files\n";
  std::vector<std::string> said;
  bool ran = false;
  for (rlim_t limit = 4; limit < 32 && !ran; ++limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    TerminalChild child(lavalamp, 100, 40,
                        Launch{Start::session_leader, -1, environment, {{RLIMIT_NOFILE, limit}}});
    ran = child.wait_for("How many points? ", patience);
    if (ran) child.send_signal(SIGTERM);
    const auto ending = child.wait_exit(patience);
    ASSERT_TRUE(ending) << "no end" << transcript(child);
    if (ran) break;
    EXPECT_TRUE(ending->exited && ending->status == 1) << describe(*ending) << transcript(child);
    const std::string& errors = child.errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_TRUE(errors.starts_with("lavalamp: cannot ") && errors.ends_with(scarce)) << errors;
    said.push_back(errors);
    EXPECT_EQ(child.screen(), "") << transcript(child);
    EXPECT_TRUE(modes_equal(child.modes(), child.modes_at_start()));
  }
  EXPECT_TRUE(ran) << "the run never started";
  EXPECT_NE(std::find(said.begin(), said.end(),
                      "lavalamp: cannot connect to the display for the window" + scarce),
            said.end())
      << "the display's connection was never the one missing";
}
#endif

// --- a terminal that stops reading ---

// The window ended by a key while the terminal it was started from takes nothing (a frozen
// emulator): text mode's clear waits for the terminal without holding up the run. A signal is
// served meanwhile; a terminal that reads again gets the clear, the farewell after it and the
// shell's line end.
class StalledTerminalWithTheWindow : public WindowFault, public testing::TestWithParam<bool> {};

TEST_P(StalledTerminalWithTheWindow, AKeyInTheWindowEndsTheRunWithoutWaitingForTheTerminal) {
  const bool reads_again = GetParam();
  ASSERT_TRUE(x_.running()) << "Xvfb did not start";
  TerminalChild child(lavalamp, 100, 40, window_environment(x_.display()));
  reach(child, Phase::animation);
  child.stall();
  ASSERT_TRUE(x_.press_key(window_title, "Escape"));
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (x_.shows_window(window_title) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  ASSERT_FALSE(x_.shows_window(window_title)) << "the key did not close the window";
  if (reads_again) {
    ASSERT_TRUE(child.wait_for(farewell_start, patience)) << transcript(child);
  } else {
    child.send_signal(SIGTERM);
  }
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "no end" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == (reads_again ? 0 : 128 + SIGTERM))
      << describe(*ending) << transcript(child);
  EXPECT_EQ(child.errors(), "");
  if (reads_again) {
    const std::string& screen = child.screen();
    EXPECT_NE(screen.find("\x1b[H\x1b[2J" + std::string(farewell_start)), std::string::npos)
        << transcript(child);
    EXPECT_TRUE(screen.ends_with("lavalamp project.\r\n")) << transcript(child);
  }
  expect_terminal_untouched(child);
}

INSTANTIATE_TEST_SUITE_P(Reliability, StalledTerminalWithTheWindow, testing::Bool(),
                         [](const auto& info) {
                           return std::string(info.param ? "ReadingAgain" : "SignalServed");
                         });

// --- the terminal the window was started from: one keyboard, and job control ---

class WindowAndTerminal : public WindowFault, public testing::Test {
 protected:
  Launch launch(Start start, int input_fd = -1) const {
    return Launch{start, input_fd, window_environment(x_.display()), {}};
  }

  void expect_painting_titles(Launch launch, const char* answers);
};

TEST_F(WindowAndTerminal, KeysTypedInTheTerminalEndTheRunUnechoedAndNothingIsLeftForTheShell) {
  ASSERT_TRUE(x_.running()) << "Xvfb did not start";
  TerminalChild child(lavalamp, 100, 40, launch(Start::session_leader));
  reach(child, Phase::animation);
  EXPECT_TRUE(modes_are_raw(child.modes())) << "the terminal's keys are not read";
  child.type("q echo LEAK\n");
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "a key typed in the terminal did not end the run" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 0) << describe(*ending) << transcript(child);
  EXPECT_EQ(child.screen().find("LEAK"), std::string::npos) << "echoed" << transcript(child);
  EXPECT_NE(child.screen().rfind(farewell_start), std::string::npos) << transcript(child);
  EXPECT_EQ(child.typed_ahead(), "");
  EXPECT_FALSE(x_.shows_window(window_title));
  expect_terminal_untouched(child);
}

TEST_F(WindowAndTerminal, CtrlZInTheTerminalStopsWithTheWindowKeptAndFgGoesOn) {
  ASSERT_TRUE(x_.running()) << "Xvfb did not start";
  TerminalChild child(lavalamp, 100, 40, launch(Start::foreground_job));
  reach(child, Phase::animation);
  child.type("\x1a");
  ASSERT_EQ(child.wait_stopped(patience), SIGTSTP) << transcript(child);
  EXPECT_TRUE(modes_equal(child.modes(), child.modes_at_start())) << "the terminal not given back";
  EXPECT_TRUE(x_.shows_window(window_title)) << "the window went with the stop";
  child.continue_in_foreground();
  child.pump(500ms);
  EXPECT_TRUE(modes_are_raw(child.modes())) << "the terminal's keys not taken again";
  child.type("q");
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "a key did not end the run after fg" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 0) << describe(*ending) << transcript(child);
  EXPECT_FALSE(x_.shows_window(window_title));
  expect_terminal_untouched(child);
}

TEST_F(WindowAndTerminal, WithPipedAnswersASignalLeavesThePromptOnALineOfItsOwn) {
  ASSERT_TRUE(x_.running()) << "Xvfb did not start";
  Pipe answers;
  ASSERT_EQ(::write(answers.write_end(), "2000\n9\n", 8), 8);
  answers.close_write_end();
  TerminalChild child(lavalamp, 100, 40, launch(Start::session_leader, answers.read_end()));
  ASSERT_TRUE(wait_for_window(child, true)) << "no window" << transcript(child);
  child.send_signal(SIGTERM);
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 128 + SIGTERM) << describe(*ending);
  // Nothing echoed the answers: the line after the prompt is ended for the shell.
  EXPECT_TRUE(child.screen().ends_with("Bandwidth? \r\n")) << transcript(child);
  expect_terminal_untouched(child);
}

// The title's rows while the field is painted: as many as were seen, in order, then the plain
// title.
void WindowAndTerminal::expect_painting_titles(Launch launch, const char* answers) {
  ASSERT_TRUE(x_.running()) << "Xvfb did not start";
  TerminalChild child(lavalamp, 100, 40, std::move(launch));
  ASSERT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
  child.type(answers);
  ASSERT_TRUE(wait_for_window(child, true)) << "no window" << transcript(child);
  const std::string progress = window_title + " \u2014 painting row ";
  std::vector<int> rows;
  std::string title;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  // The window shows before its first frame, with the plain title: the progress follows.
  while (((title = x_.window_title(window_title)) != window_title || rows.empty()) &&
         std::chrono::steady_clock::now() < deadline) {
    if (title.starts_with(progress)) {
      const int row = std::stoi(title.substr(progress.size()));
      EXPECT_EQ(title.substr(progress.size()), std::to_string(row) + " of 199");
      rows.push_back(row);
    }
    child.pump(100ms);
  }
  EXPECT_EQ(title, window_title) << "the plain title never came";
  ASSERT_GE(rows.size(), 2u);
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
  EXPECT_TRUE(x_.press_key(window_title, "Escape"));
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 0) << describe(*ending);
}

TEST_F(WindowAndTerminal, TheWindowsTitleSaysHowThePaintingGoesThenThePlainTitle) {
  expect_painting_titles(launch(Start::session_leader), "1000\n9\n");
}

TEST(OutputThatIsNoTerminal, WithTheWindowAPipeClosedEarlyEndsTheRunNonzeroAtTheFarewell) {
  VirtualXServer x;
  ASSERT_TRUE(x.running()) << "Xvfb did not start";
  Pipe input, output, errors;
  output.close_read_end();  // the reader is gone before the title is written
  const pid_t child = spawn_with_descriptors(lavalamp, input.read_end(), output.write_end(),
                                             errors.write_end(), window_environment(x.display()));
  input.close_read_end();
  output.close_write_end();
  errors.close_write_end();
  ASSERT_EQ(::write(input.write_end(), "1\n9\n", 4), 4);
  // Until the window shows; a run that ends before it did says how, and what it wrote.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!x.shows_window(window_title) && std::chrono::steady_clock::now() < deadline) {
    int raw = 0;
    if (::waitpid(child, &raw, WNOHANG) == child) {
      const Ending early{WIFEXITED(raw) != 0, WIFEXITED(raw) ? WEXITSTATUS(raw) : WTERMSIG(raw)};
      FAIL() << "ended before its window showed: " << describe(early) << "\n" << errors.drain();
    }
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(x.press_key(window_title, "Escape"))
      << "no window to press a key in after " << patience.count() << " ms\n"
      << errors.drain();
  const auto ending = wait_for_ending(child, patience);
  ASSERT_TRUE(ending) << "no end";
  // The dialogue and the farewell went nowhere: the run says so instead of claiming success.
  EXPECT_TRUE(ending->exited && ending->status != 0) << describe(*ending);
  const std::string said = errors.drain();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
}  // namespace reliability
