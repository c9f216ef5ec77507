// The window on a Wayland compositor without SDL, for machines without a GPU (where SDL's
// Wayland window needs a software OpenGL that costs a core) and compositors without a seat
// (where SDL's video dies at its start). As the SDL window: the dialogue stays in the terminal it
// was started from; at the switch to mode 13h the window shows the emulated screen, and at the
// switch back to text mode it closes. Keys pressed in the window, and keys typed meanwhile in the
// terminal, go to the emulated keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/border.h"
#include "host/front_end.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal_text.h"
#include "host/wayland/wayland_window.h"
#include "host/window/screenshot_saver.h"

namespace host {

class WaylandFrontEnd final : public FrontEnd {
 public:
  // Connected to the compositor WAYLAND_DISPLAY names, the window to open at the switch to
  // graphics; nullptr, with the reason in `why`, when the compositor cannot be reached or lacks
  // what the window needs.
  static std::unique_ptr<WaylandFrontEnd> open(Border border, std::string& why);

  bool enter_graphics() override;
  void leave_graphics(Handover why) override;
  void present(const pc::Frame& frame) override;
  pc::Nanos next_frame_due(pc::Nanos now) override;
  void take_events(FrontEndEvents& events) override;
  void show_title(std::string_view progress) override;
  // The clear of text mode, held back while the terminal the run was started from takes nothing.
  bool output_waits() const override { return terminal_text_.waits(); }
  void flush_output() override { terminal_text_.flush(); }

 private:
  WaylandFrontEnd() = default;
  void pressed(const WaylandKeyPress& press);
  void save_screenshot();

  Border border_ = Border::black;
  std::unique_ptr<WaylandWindow> window_;
  TerminalKeys terminal_keys_;
  TerminalText terminal_text_;
  std::string title_;
  // Keys and the close button, gathered while the compositor's events are handled.
  std::vector<pc::Keystroke> keys_;
  std::string fault_;
  // The frame the window shows, for screenshots, and to draw only when the picture changed.
  std::unique_ptr<pc::Frame> shown_frame_ = std::make_unique<pc::Frame>();
#ifdef LAVALAMP_HAVE_SCREENSHOTS
  ScreenshotSaver screenshots_;
#endif
  bool drawn_ = false;  // shown_frame_ is in the window
  std::array<std::uint32_t, 256> colours_{};
};

}  // namespace host
