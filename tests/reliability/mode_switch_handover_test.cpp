// The BIOS mode switch handed over to a front end on another thread, as the threaded run serves
// it: a program that switches between text mode and mode 13h again and again, and a front end
// that takes every frame it can while it shows mode 13h. Every frame it takes in mode 13h, the
// last picture it takes as it gives the display back included, must be a mode 13h frame: the
// display shows mode 13h only while the machine runs in it.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>

#include "host/mode_handshake.h"
#include "pc/console_device.h"
#include "pc/machine.h"
#include "vga/vga.h"

namespace {

constexpr int switches_to_graphics = 2000;

void switch_back_and_forth() {
  for (int i = 0; i < switches_to_graphics; ++i) {
    vga::set_video_mode(0x13);
    vga::set_video_mode(0x03);
  }
}

// What the front end took, by the hand-over it was in.
struct Taken {
  int graphics_frames = 0;          // taken while it showed mode 13h
  int graphics_frames_not_13h = 0;  // of those, frames of another mode
  int entries = 0;                  // frames taken as it took the display for mode 13h
  int entries_not_13h = 0;
  int last_pictures = 0;  // frames taken as it gave the display back for text mode
  int last_pictures_not_13h = 0;
};

TEST(ModeSwitchHandover, AFrontEndShowingMode13hTakesOnlyMode13hFrames) {
  pc::MachineConfig config;
  config.console = std::make_unique<pc::ScriptedConsole>();  // the clock stays the host's real time
  pc::Machine machine(std::move(config));
  host::ModeHandshake handshake;
  machine.set_display(&handshake);

  const int done_fd = eventfd(0, EFD_CLOEXEC);
  ASSERT_GE(done_fd, 0);
  std::thread program([&] {
    machine.run(&switch_back_and_forth);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(done_fd, &one, sizeof one);
  });

  // The front end's loop: the hand-over served when one waits; in mode 13h a frame taken at
  // every turn, as by a front end that wants one as often as it can; in text mode a wait.
  Taken taken;
  pc::Frame frame;
  bool graphics = false;
  const auto is_13h = [&] { return frame.mode == pc::VideoMode::graphics_320x200; };
  for (;;) {
    pollfd fds[2] = {{handshake.wake_fd(), POLLIN, 0}, {done_fd, POLLIN, 0}};
    if (poll(fds, 2, graphics ? 0 : -1) < 0 || (fds[1].revents & POLLIN)) break;
    if (const auto mode = handshake.pending()) {
      machine.latest_frame(frame);
      if (*mode == pc::VideoMode::graphics_320x200) {
        ++taken.entries;
        taken.entries_not_13h += !is_13h();
        graphics = true;
      } else if (graphics) {
        ++taken.last_pictures;
        taken.last_pictures_not_13h += !is_13h();
        graphics = false;
      }
      handshake.served();
    } else if (graphics) {
      machine.latest_frame(frame);
      ++taken.graphics_frames;
      taken.graphics_frames_not_13h += !is_13h();
    }
  }
  program.join();
  ::close(done_fd);
  machine.set_display(nullptr);

  EXPECT_EQ(taken.entries, switches_to_graphics);
  EXPECT_EQ(taken.last_pictures, switches_to_graphics);
  EXPECT_GT(taken.graphics_frames, 0);
  EXPECT_EQ(taken.graphics_frames_not_13h, 0)
      << "frames of text mode taken while mode 13h was shown, of " << taken.graphics_frames;
  EXPECT_EQ(taken.entries_not_13h, 0) << "frames of text mode taken to show mode 13h";
  EXPECT_EQ(taken.last_pictures_not_13h, 0)
      << "frames of text mode taken as mode 13h's last picture";
}

}  // namespace
