// The program on its own thread in real time while the run serves a front end on this one:
// mode switches handed over, frames presented, a key given. Run under ThreadSanitizer, it checks
// that video memory, the DAC, the published frame, the keyboard buffer and the mode handshake are
// shared without races, and that the run keeps the front end's contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/front_end.h"
#include "host/run.h"
#include "pc/console_device.h"
#include "pc/machine.h"

namespace {

using namespace std::chrono_literals;

struct KeyMoment {
  const char* name;
  const char* answers;
  int key_after_steps;  // 0: as soon as the graphics screen is served, while the field is painted
};

// What the front end was given over a run.
struct Seen {
  std::vector<std::string> calls;  // in order, one "present" for a row of presents
  bool presents_in_graphics = true;
  bool numbers_rose = true;
  std::int64_t frames = 0;  // emulated frames presented past the first paced one
  int palette_changes = 0;
  std::unique_ptr<pc::ScreenPixels> animated_picture;
  bool picture_stayed = true;
  bool painting_shown = false;
};

// Keeps what the run gives it, and gives the key once the steps wanted have been seen.
class RecordingFrontEnd final : public host::FrontEnd {
 public:
  RecordingFrontEnd(int key_after_steps, Seen& seen)
      : key_after_steps_(key_after_steps), seen_(seen) {}

  bool enter_graphics() override {
    seen_.calls.push_back("enter");
    return true;
  }
  void leave_graphics(host::Handover why) override {
    seen_.calls.push_back(why == host::Handover::text_mode ? "leave" : "leave early");
  }
  void present(const pc::Frame& frame) override {
    if (seen_.calls.empty() || seen_.calls.back() != "present") seen_.calls.push_back("present");
    seen_.presents_in_graphics =
        seen_.presents_in_graphics && frame.mode == pc::VideoMode::graphics_320x200;
    if (frame.number < 0) return;
    // Paced by the retrace: the animation, on a picture painted once.
    seen_.numbers_rose = seen_.numbers_rose && frame.number >= last_number_;
    if (last_number_ >= 0) seen_.frames += frame.number - last_number_;
    last_number_ = frame.number;
    if (frame.palette != last_palette_) ++seen_.palette_changes;
    last_palette_ = frame.palette;
    if (!seen_.animated_picture) {
      seen_.animated_picture = std::make_unique<pc::ScreenPixels>(frame.pixels);
    } else if (frame.pixels != *seen_.animated_picture) {
      seen_.picture_stayed = false;
    }
  }
  pc::Nanos next_frame_due(pc::Nanos now) override { return now + 1'000'000; }
  void take_events(host::FrontEndEvents& events) override {
    const bool time_for_key = key_after_steps_ == 0 || seen_.frames >= 4 * key_after_steps_;
    if (!key_given_ && (time_for_key || std::chrono::steady_clock::now() > give_up_)) {
      events.key({'q', 0x10});
      key_given_ = true;
    }
  }
  void show_title(std::string_view progress) override {
    if (!progress.empty()) seen_.painting_shown = true;
  }

 private:
  int key_after_steps_;
  Seen& seen_;
  std::int64_t last_number_ = -1;
  pc::Palette last_palette_{};
  bool key_given_ = false;
  std::chrono::steady_clock::time_point give_up_ = std::chrono::steady_clock::now() + 60s;
};

class ProgramThreadBesideFrontEnd : public testing::TestWithParam<KeyMoment> {};

TEST_P(ProgramThreadBesideFrontEnd, FramesKeysAndModeSwitchesCrossCleanly) {
  const KeyMoment& moment = GetParam();
  // The painting at the faithful loop's pace: long enough for the title to show it.
  ASSERT_EQ(setenv("LAVALAMP_FIELD", "faithful", 1), 0);
  auto console = std::make_unique<pc::ScriptedConsole>(moment.answers);
  const pc::ScriptedConsole& transcript = *console;
  pc::MachineConfig config;
  config.console = std::move(console);  // the clock stays the host's real time
  pc::Machine machine(std::move(config));

  Seen seen;
  const int exit_code = host::run(machine, [&](std::string&) {
    return std::make_unique<RecordingFrontEnd>(moment.key_after_steps, seen);
  });

  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"enter", "present", "leave"}));
  EXPECT_TRUE(seen.presents_in_graphics);
  EXPECT_TRUE(seen.painting_shown) << "the title said nothing while the field was painted";
  EXPECT_NE(transcript.output().find("Lava lamp-ish attempt"), std::string::npos);
  EXPECT_EQ(transcript.errors(), "");
  if (moment.key_after_steps == 0) {
    // The key was waiting before the first test: not a single rotation step ran.
    EXPECT_EQ(machine.retraces_seen(), 0);
  } else {
    EXPECT_GE(machine.retraces_seen(), 4 * moment.key_after_steps);
    EXPECT_TRUE(seen.numbers_rose);
    EXPECT_TRUE(seen.picture_stayed) << "the picture changed while only the palette should";
    // Each quarter of a step shows a new palette at a retrace.
    EXPECT_GE(seen.palette_changes, moment.key_after_steps);
    ASSERT_TRUE(seen.animated_picture);
    EXPECT_NE(std::count(seen.animated_picture->begin(), seen.animated_picture->end(), 0),
              static_cast<std::ptrdiff_t>(pc::screen_bytes))
        << "the picture was painted";
  }
}

INSTANTIATE_TEST_SUITE_P(Reliability, ProgramThreadBesideFrontEnd,
                         testing::Values(KeyMoment{"AfterEightSteps", "2\n9\n", 8},
                                         KeyMoment{"WhileThePictureIsPainted", "100\n9\n", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hands over a fault at its third take_events, as a window whose desktop went away does, and
// says on standard error, as it gives the display back, what it was asked to do.
class FailingFrontEnd final : public host::FrontEnd {
 public:
  bool enter_graphics() override {
    calls_ += "enter";
    return true;
  }
  void leave_graphics(host::Handover why) override {
    calls_ += why == host::Handover::ended ? " leave early" : " leave";
    std::fprintf(stderr, "calls: %s\n", calls_.c_str());
  }
  void present(const pc::Frame&) override {
    if (!calls_.ends_with(" present")) calls_ += " present";
  }
  pc::Nanos next_frame_due(pc::Nanos now) override { return now + 1'000'000; }
  void take_events(host::FrontEndEvents& events) override {
    if (++takes_ < 3) return;
    calls_ += " fault";
    events.fault("the display went away");
  }
  void show_title(std::string_view) override {}

 private:
  std::string calls_;
  int takes_ = 0;
};

TEST(FrontEndFault, EndsTheRunAtOnceWithTheDisplayGivenBackAndNoPresentAfterIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        pc::MachineConfig config;
        config.console = std::make_unique<pc::ScriptedConsole>("2\n9\n");
        pc::Machine machine(std::move(config));
        host::run(machine, [](std::string&) { return std::make_unique<FailingFrontEnd>(); });
      },
      testing::ExitedWithCode(1),
      "calls: enter present fault leave early\n.*: the display went away; the run ends here");
}

}  // namespace
