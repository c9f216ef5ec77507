// How a run in a terminal ends, as the shell that started it sees it: the keys that end it, also
// for a process without a controlling terminal; nothing typed ahead left for the shell to run;
// the shell's prompt on a line of its own; the terminal's title told how the painting goes and
// put back.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <tuple>
#include <vector>

#include "child_process.h"
#include "terminal_expectations.h"

namespace reliability {
namespace {

using namespace std::chrono_literals;

const std::string lavalamp = LAVALAMP_BINARY;
constexpr Millis patience = 20s;

enum class Phase { painting, animation };

const char* phase_name(Phase phase) {
  return phase == Phase::painting ? "Painting" : "Animation";
}

void reach(TerminalChild& child, Phase phase) {
  if (phase == Phase::painting) {
    start_picture(child, "2000");  // seconds of painting
    child.pump(300ms);
  } else {
    start_picture(child, "1");
    child.pump(1500ms);
  }
}

// A pipe holding the answers, its writing end closed, as a file of answers would be.
class Answers {
 public:
  explicit Answers(std::string_view text) {
    EXPECT_EQ(::write(pipe_.write_end(), text.data(), text.size()),
              static_cast<ssize_t>(text.size()));
    pipe_.close_write_end();
  }
  int fd() const { return pipe_.read_end(); }

 private:
  Pipe pipe_;
};

// --- the terminal's own signal keys ---

struct SignalKey {
  const char* name;
  const char* key;
  int signal_number;
};

class SignalKeyTyped : public testing::TestWithParam<std::tuple<SignalKey, Phase>> {};

TEST_P(SignalKeyTyped, GivesTheTerminalBackThenEndsWith128PlusTheSignal) {
  const auto& [key, phase] = GetParam();
  TerminalChild child(lavalamp, 100, 40);
  reach(child, phase);
  child.type(key.key);
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "no end after the key" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 128 + key.signal_number)
      << describe(*ending) << transcript(child);
  EXPECT_EQ(child.errors(), "");
  expect_terminal_given_back(child);
}

INSTANTIATE_TEST_SUITE_P(
    TerminalEnd, SignalKeyTyped,
    testing::Combine(testing::Values(SignalKey{"CtrlC", "\x03", SIGINT},
                                     SignalKey{"CtrlBackslash", "\x1c", SIGQUIT}),
                     testing::Values(Phase::painting, Phase::animation)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "In" + phase_name(std::get<1>(info.param));
    });

// --- without a controlling terminal ---

// `setsid -w lavalamp < answers.txt`, its output on a terminal: the keys come from that terminal,
// whose signal keys signal some other job there, if any: here they are keys like the others.
class WithoutAControllingTerminal : public testing::TestWithParam<const char*> {};

TEST_P(WithoutAControllingTerminal, AKeyTypedInTheTerminalThatShowsThePictureEndsTheRun) {
  Answers answers("1\n9\n");
  TerminalChild child(
      lavalamp, 100, 40,
      Launch{Start::no_controlling_terminal, answers.fd(), terminal_environment(), {}});
  ASSERT_TRUE(child.wait_for(enter_alternate_screen, patience)) << transcript(child);
  child.pump(1000ms);
  child.type(GetParam());
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "the key did not end the run" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 0) << describe(*ending) << transcript(child);
  EXPECT_NE(child.screen().rfind(farewell_start), std::string::npos) << transcript(child);
  expect_terminal_given_back(child);
}

INSTANTIATE_TEST_SUITE_P(TerminalEnd, WithoutAControllingTerminal, testing::Values("q", "\x03"),
                         [](const auto& info) {
                           return std::string(info.param[0] == 'q' ? "ALetter" : "CtrlC");
                         });

// --- typed ahead ---

struct TypedAheadCase {
  const char* name;
  const char* points;  // nullptr: the typing goes to the first prompt
  const char* typed;   // at the first prompt, or during the animation
  int signal_number;   // sent after the typing; 0: none
  int exit_status;
};

class TypedAhead : public testing::TestWithParam<TypedAheadCase> {};

TEST_P(TypedAhead, IsNeverLeftForTheShell) {
  const TypedAheadCase& c = GetParam();
  TerminalChild child(lavalamp, 100, 40);
  if (c.points) {
    start_picture(child, c.points);
    child.pump(1500ms);
  } else {
    ASSERT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
  }
  child.type(c.typed);
  if (c.signal_number) {
    child.pump(300ms);
    child.send_signal(c.signal_number);
  }
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "no end" << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == c.exit_status)
      << describe(*ending) << transcript(child);
  EXPECT_EQ(child.typed_ahead(), "");
  expect_terminal_given_back(child);
}

INSTANTIATE_TEST_SUITE_P(
    TerminalEnd, TypedAhead,
    testing::Values(
        // The refusal reads one line; the next one was meant for the program, not the shell.
        TypedAheadCase{"AnAnswerAfterARefusedOne", nullptr, "many\necho LEAK\n", 0, 1},
        TypedAheadCase{"APartLineWhenInterrupted", nullptr, "12", SIGTERM, 128 + SIGTERM},
        TypedAheadCase{"TheRestOfTheLineThatEndedTheAnimation", "1", "q echo LEAK\n", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the shell's prompt ---

struct PromptCase {
  const char* name;
  bool answers_piped;  // the answers from a pipe: nothing echoed ends the prompt's line
  const char* points;
  const char* typed_at_first_prompt;  // instead of the answers, then the signal
  int signal_number;                  // 0: a key ends the run
  std::string_view expected_end;
};

class ShellPrompt : public testing::TestWithParam<PromptCase> {};

TEST_P(ShellPrompt, StartsOnALineOfItsOwnWithoutAnEmptyLineBefore) {
  const PromptCase& c = GetParam();
  Answers answers(std::string(c.points) + "\n9\n");
  TerminalChild child(
      lavalamp, 100, 40,
      Launch{
          Start::session_leader, c.answers_piped ? answers.fd() : -1, terminal_environment(), {}});
  if (c.typed_at_first_prompt) {
    ASSERT_TRUE(child.wait_for("How many points? ", patience)) << transcript(child);
    child.type(c.typed_at_first_prompt);
    child.pump(300ms);
  } else if (c.answers_piped) {
    ASSERT_TRUE(child.wait_for(enter_alternate_screen, patience)) << transcript(child);
    child.pump(300ms);
  } else {
    start_picture(child, c.points);
    child.pump(1500ms);
  }
  if (c.signal_number) {
    child.send_signal(c.signal_number);
  } else {
    child.type("q");
  }
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << "no end" << transcript(child);
  EXPECT_TRUE(child.screen().ends_with(c.expected_end)) << transcript(child);
  EXPECT_FALSE(child.screen().ends_with("\n\r\n")) << "an empty line before the prompt";
  expect_terminal_given_back(child);
}

INSTANTIATE_TEST_SUITE_P(
    TerminalEnd, ShellPrompt,
    testing::Values(
        // The program writes no line break after its farewell; the shell's line is ended for it.
        PromptCase{"AfterTheFarewell", false, "1", nullptr, 0, "lavalamp project.\r\n"},
        PromptCase{"AfterAPartAnswerAndASignal", false, "1", "12", SIGTERM, "? 12\r\n"},
        PromptCase{"AfterPipedAnswersAndASignal", true, "2000", nullptr, SIGTERM,
                   "\x1b[?1049l\x1b[23;0t\r\n"},
        // The answer's Enter already ended the line: nothing more.
        PromptCase{"AfterTypedAnswersAndASignal", false, "2000", nullptr, SIGTERM,
                   "\x1b[?1049l\x1b[23;0t"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the terminal's title ---

TEST(TerminalTitle, SaysHowThePaintingGoesThenThePlainTitleAndIsPutBackAtTheEnd) {
  TerminalChild child(lavalamp, 100, 40);
  start_picture(child, "400");
  const std::string plain = std::string(set_title) + "Attempt at a Lava Lamp Simulation\a";
  ASSERT_TRUE(child.wait_for(plain, patience)) << transcript(child);
  child.type("q");
  ASSERT_TRUE(child.wait_exit(patience)) << transcript(child);

  const std::string& screen = child.screen();
  const std::size_t pushed = screen.find(push_title);
  ASSERT_NE(pushed, std::string::npos);
  // Every title between the push and the plain one tells a row of the painting, in order.
  const std::string progress =
      std::string(set_title) + "Attempt at a Lava Lamp Simulation - painting row ";
  std::vector<int> rows;
  for (std::size_t at = screen.find(progress, pushed); at != std::string::npos;
       at = screen.find(progress, at + 1)) {
    const std::size_t number = at + progress.size();
    const std::size_t end = screen.find('\a', number);
    ASSERT_NE(end, std::string::npos);
    const std::string rest = screen.substr(number, end - number);
    const int row = std::stoi(rest);
    EXPECT_EQ(rest, std::to_string(row) + " of 199");
    rows.push_back(row);
  }
  ASSERT_GE(rows.size(), 2u) << transcript(child);
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
  EXPECT_GE(rows.front(), 1);
  EXPECT_LE(rows.back(), 199);
  const std::size_t plain_at = screen.find(plain, pushed);
  EXPECT_GT(plain_at, screen.rfind(progress));
  EXPECT_GT(screen.rfind(pop_title), plain_at);
  expect_terminal_given_back(child);
}

}  // namespace
}  // namespace reliability
