// The program thread running the real program image on a PC in real time while this thread acts
// as its front end: copying frames, serving mode switches, pressing a key. Run under
// ThreadSanitizer, it checks that video memory, the DAC, the published frame, the keyboard buffer
// and the mode handshake are shared without races.
#include <poll.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/mode_handshake.h"
#include "host/program_thread.h"
#include "pc/console_device.h"
#include "pc/machine.h"

namespace {

using namespace std::chrono_literals;

class HandshakeDisplay final : public pc::DisplayHost {
 public:
  explicit HandshakeDisplay(host::ModeHandshake& handshake) : handshake_(handshake) {}
  void video_mode_changed(pc::VideoMode mode) override { handshake_.request(mode); }

 private:
  host::ModeHandshake& handshake_;
};

struct KeyMoment {
  const char* name;
  const char* answers;
  int key_after_steps;  // 0: as soon as the graphics screen is served, while the field is painted
};

class ProgramThreadBesideFrontEnd : public testing::TestWithParam<KeyMoment> {};

TEST_P(ProgramThreadBesideFrontEnd, FramesKeysAndModeSwitchesCrossCleanly) {
  const KeyMoment& moment = GetParam();
  auto console = std::make_unique<pc::ScriptedConsole>(moment.answers);
  const pc::ScriptedConsole& transcript = *console;
  pc::MachineConfig config;
  config.console = std::move(console);  // the clock stays the host's real time
  pc::Machine machine(std::move(config));
  host::ModeHandshake handshake;
  HandshakeDisplay display(handshake);
  machine.set_display(&display);

  std::vector<pc::VideoMode> served;
  int palette_changes = 0;
  pc::Palette last_palette{};
  std::unique_ptr<pc::ScreenPixels> animated_picture;
  bool picture_stayed = true;
  bool numbers_rose = true;
  std::int64_t last_number = -1;
  bool key_pressed = false;
  auto frame = std::make_unique<pc::Frame>();
  int exit_code = -1;
  {
    host::ProgramThread program(machine);
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (!program.finished()) {
      pollfd fds[2] = {{handshake.wake_fd(), POLLIN, 0}, {program.done_fd(), POLLIN, 0}};
      poll(fds, 2, 1);
      if (fds[0].revents & POLLIN) {
        if (const auto mode = handshake.pending()) {
          served.push_back(*mode);
          handshake.served();
        }
      }
      machine.latest_frame(*frame);
      if (frame->mode != pc::VideoMode::graphics_320x200) continue;
      if (frame->number >= 0) {
        // Paced by the retrace: the animation, on a picture painted once.
        numbers_rose = numbers_rose && frame->number >= last_number;
        last_number = frame->number;
        if (frame->palette != last_palette) ++palette_changes;
        last_palette = frame->palette;
        if (!animated_picture) {
          animated_picture = std::make_unique<pc::ScreenPixels>(frame->pixels);
        } else if (frame->pixels != *animated_picture) {
          picture_stayed = false;
        }
      }
      const bool time_for_key =
          moment.key_after_steps == 0 || machine.retraces_seen() >= 4 * moment.key_after_steps;
      if (!key_pressed && (time_for_key || std::chrono::steady_clock::now() > give_up)) {
        ASSERT_TRUE(machine.keyboard().press({'q', 0x10}));
        key_pressed = true;
      }
    }
    handshake.close();
    exit_code = program.join();
  }

  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(served, (std::vector{pc::VideoMode::graphics_320x200, pc::VideoMode::text_80x25}));
  EXPECT_NE(transcript.output().find("Lava lamp-ish attempt"), std::string::npos);
  EXPECT_EQ(transcript.errors(), "");
  if (moment.key_after_steps == 0) {
    // The key was waiting before the first test: not a single rotation step ran.
    EXPECT_EQ(machine.retraces_seen(), 0);
  } else {
    EXPECT_GE(machine.retraces_seen(), 4 * moment.key_after_steps);
    EXPECT_TRUE(numbers_rose);
    EXPECT_TRUE(picture_stayed) << "the picture changed while only the palette should";
    // Each quarter of a step shows a new palette at a retrace.
    EXPECT_GE(palette_changes, moment.key_after_steps);
    ASSERT_TRUE(animated_picture);
    EXPECT_NE(std::count(animated_picture->begin(), animated_picture->end(), 0),
              static_cast<std::ptrdiff_t>(pc::screen_bytes))
        << "the picture was painted";
  }
}

INSTANTIATE_TEST_SUITE_P(Reliability, ProgramThreadBesideFrontEnd,
                         testing::Values(KeyMoment{"AfterEightSteps", "2\n9\n", 8},
                                         KeyMoment{"WhileThePictureIsPainted", "100\n9\n", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
