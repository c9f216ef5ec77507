// A terminal that answers kitty's graphics query gets the picture as one kitty graphics image;
// one that also reads shared memory (as kitty on the same machine does: it reads the object the
// command names, then unlinks it) gets each picture in an object of its own, a few dozen bytes a
// picture, and only once it has read the last. Whatever it has not read when the run ends or
// stops is unlinked: nothing of the run's is left in /dev/shm.
#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "../base64_decoding.h"
#include "child_process.h"
#include "terminal_expectations.h"

namespace reliability {
namespace {

using namespace std::chrono_literals;

const std::string lavalamp = LAVALAMP_BINARY;
constexpr Millis patience = 20s;

constexpr std::string_view graphics_question = "\x1b_Gi=31,";
constexpr std::string_view graphics_answer = "\x1b_Gi=31;OK\x1b\\";
constexpr std::string_view shared_memory_question = "\x1b_Gi=32,";
constexpr std::string_view shared_memory_answer = "\x1b_Gi=32;OK\x1b\\";
constexpr std::string_view placed = "\x1b_Ga=T,";

// The shared-memory objects the output's images named (t=s), from byte `from` on, in order; not
// the query's.
std::vector<std::string> named_objects(std::string_view screen, std::size_t from = 0) {
  std::vector<std::string> names;
  for (std::size_t at = screen.find(kitty_command, from); at != std::string_view::npos;
       at = screen.find(kitty_command, at + 1)) {
    const std::size_t end = screen.find("\x1b\\", at);
    if (end == std::string_view::npos) break;
    const std::string_view command = screen.substr(at, end - at);
    const std::size_t semicolon = command.find(';');
    if (semicolon == std::string_view::npos || command.find(",t=s") > semicolon ||
        command.find("a=q") < semicolon)
      continue;
    names.push_back(decode_base64(command.substr(semicolon + 1)));
  }
  return names;
}

// The objects in /dev/shm of the process that made these (named "/lavalamp-PID-N").
std::vector<std::string> objects_left(const std::vector<std::string>& named) {
  std::vector<std::string> left;
  if (named.empty()) return left;
  const std::string prefix = named.front().substr(1, named.front().rfind('-'));
  if (DIR* folder = opendir("/dev/shm")) {
    while (const dirent* entry = readdir(folder))
      if (std::string_view(entry->d_name).starts_with(prefix)) left.emplace_back(entry->d_name);
    closedir(folder);
  }
  return left;
}

// Whatever the run handed over and no one read when a test stops short (its run killed): unlinked
// after the run, as the terminal would have. Made before the run, so that it goes after it.
class LeftoverSweep {
 public:
  ~LeftoverSweep() {
    for (const std::string& name : objects_left(named_)) shm_unlink(("/" + name).c_str());
  }
  void saw(const std::vector<std::string>& named) {
    if (!named.empty()) named_ = {named.front()};
  }

 private:
  std::vector<std::string> named_;
};

void answer_as_kitty_reading_shared_memory(TerminalChild& child) {
  child.answer(std::string(graphics_question), std::string(graphics_answer));
  child.answer(std::string(shared_memory_question), std::string(shared_memory_answer));
}

// A run of one point in a terminal that reads shared memory but has read nothing yet: the objects
// the output named once the image is placed and a second has passed, the sweep told of them.
std::vector<std::string> objects_once_placed(TerminalChild& child, LeftoverSweep& sweep) {
  answer_as_kitty_reading_shared_memory(child);
  start_picture(child, "1");
  EXPECT_TRUE(child.wait_for(placed, patience)) << transcript(child);
  child.pump(1000ms);
  const std::vector<std::string> named = named_objects(child.screen());
  sweep.saw(named);
  return named;
}

// Without shared memory: the pixels in the commands themselves, compressed, no cells drawn.
TEST(KittyTerminal, GetsTheImageCompressedWhereItReadsNoSharedMemory) {
  TerminalChild child(lavalamp, 100, 40);
  child.answer(std::string(graphics_question), std::string(graphics_answer));
  start_picture(child, "1");
  ASSERT_TRUE(child.wait_for(placed, patience)) << transcript(child);
  child.pump(1500ms);
  const std::string_view picture = after_last(child, enter_alternate_screen);
  EXPECT_NE(picture.find(shared_memory_question), std::string_view::npos) << "never asked";
  EXPECT_NE(picture.find(",o=z"), std::string_view::npos);
  EXPECT_EQ(named_objects(picture), std::vector<std::string>());
  // Each change the whole image again, in its place.
  EXPECT_NE(picture.find(placed, picture.find(placed) + 1), std::string_view::npos)
      << "the image does not move";
  EXPECT_EQ(picture.find(upper_half_block), std::string_view::npos) << "cells drawn as well";
  end_with_a_key(child);
}

// Reading each object and unlinking it, as kitty does: every picture goes in one, the terminal
// never has more than one unread, and a step costs a few dozen bytes of output.
TEST(KittyTerminal, ReadingSharedMemoryGetsEachPictureInAnObjectOfItsOwn) {
  LeftoverSweep sweep;
  TerminalChild child(lavalamp, 100, 40);
  answer_as_kitty_reading_shared_memory(child);
  start_picture(child, "1");
  ASSERT_TRUE(child.wait_for(placed, patience)) << transcript(child);
  std::size_t read = 0;
  std::size_t turning_from = 0;
  int pictures = 0;
  const auto deadline = std::chrono::steady_clock::now() + 4s;
  // Until a second of turning after the painting (its title gone plain) has been read.
  const std::string plain = std::string(set_title) + "Attempt at a Lava Lamp Simulation\a";
  while (std::chrono::steady_clock::now() < deadline || turning_from == 0) {
    child.pump(10ms);
    const std::vector<std::string> names = named_objects(child.screen());
    sweep.saw(names);
    for (; read < names.size(); ++read) {
      // The one before was read already: no second object waits.
      EXPECT_LE(objects_left(names).size(), 1u);
      shm_unlink(names[read].c_str());
    }
    if (turning_from == 0 && child.screen().find(plain) != std::string::npos) {
      turning_from = child.screen().size();
      pictures = static_cast<int>(names.size());
    }
    ASSERT_TRUE(std::chrono::steady_clock::now() < deadline + patience) << transcript(child);
  }
  const std::string_view turning = std::string_view(child.screen()).substr(turning_from);
  const int turns = static_cast<int>(named_objects(child.screen()).size()) - pictures;
  EXPECT_GT(turns, 5) << "the palette does not turn";
  EXPECT_EQ(turning.find(",o=z"), std::string_view::npos);
  EXPECT_LT(turning.size(), std::size_t(turns) * 120 + 1024) << "over 120 bytes a picture";
  end_with_a_key(child);
  EXPECT_EQ(objects_left(named_objects(child.screen())), std::vector<std::string>());
}

// A terminal that answers but never reads (a stalled one, or one that refuses the object later):
// the one object it was handed is unlinked at every end and every stop.
struct EndCase {
  const char* name;
  const char* key;    // typed; nullptr: the signal sent
  int signal_number;  // the ending status's
  bool hang_up;
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class UnreadSharedMemory : public testing::TestWithParam<EndCase> {};

TEST_P(UnreadSharedMemory, IsUnlinkedAtTheEnd) {
  const EndCase& c = GetParam();
  LeftoverSweep sweep;
  TerminalChild child(lavalamp, 100, 40);
  const std::vector<std::string> named = objects_once_placed(child, sweep);
  ASSERT_EQ(named.size(), 1u) << "handed another before the last was read" << transcript(child);
  EXPECT_EQ(objects_left(named).size(), 1u);
  if (c.hang_up) {
    child.hang_up();
  } else if (c.key) {
    child.type(c.key);
  } else {
    child.send_signal(c.signal_number);
  }
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == (c.signal_number ? 128 + c.signal_number : 0))
      << describe(*ending) << transcript(child);
  EXPECT_EQ(objects_left(named), std::vector<std::string>());
  if (!c.hang_up) expect_terminal_given_back(child);
}

INSTANTIATE_TEST_SUITE_P(KittyTerminal, UnreadSharedMemory,
                         testing::Values(EndCase{"AKey", "q", 0, false},
                                         EndCase{"CtrlC", "\x03", SIGINT, false},
                                         EndCase{"Termination", nullptr, SIGTERM, false},
                                         EndCase{"HangUp", nullptr, SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KittyTerminal, UnreadSharedMemoryIsUnlinkedAtAStopAndTheImagePlacedAnewOnFg) {
  LeftoverSweep sweep;
  TerminalChild child(lavalamp, 100, 40,
                      Launch{Start::foreground_job, -1, terminal_environment(), {}});
  const std::vector<std::string> named = objects_once_placed(child, sweep);
  ASSERT_EQ(named.size(), 1u) << transcript(child);
  child.type("\x1a");
  ASSERT_EQ(child.wait_stopped(patience), SIGTSTP) << transcript(child);
  EXPECT_EQ(objects_left(named), std::vector<std::string>());
  expect_terminal_given_back(child);
  const std::size_t stopped = child.screen().size();
  child.continue_in_foreground();
  ASSERT_TRUE(child.wait_for(placed, patience, stopped)) << "not placed anew" << transcript(child);
  const std::vector<std::string> again = named_objects(child.screen(), stopped);
  ASSERT_EQ(again.size(), 1u) << transcript(child);
  EXPECT_NE(again.front(), named.front()) << "a name of its own";
  child.type("q");
  const auto ending = child.wait_exit(patience);
  ASSERT_TRUE(ending) << transcript(child);
  EXPECT_EQ(objects_left(again), std::vector<std::string>());
}

}  // namespace
}  // namespace reliability
