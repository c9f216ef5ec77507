// The window front end: the dialogue stays in the terminal it was started from; at the switch to
// mode 13h a window shows the emulated screen, and at the switch back to text mode it closes.
// Keys pressed in the window, and keys typed meanwhile in the terminal it was started from, go to
// the emulated keyboard: the PC has one. All of SDL runs on the run's thread.
#pragma once

#include <memory>
#include <string>

#include "host/front_end.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal_text.h"
#include "host/window/host_keys.h"
#include "host/window/screenshot_saver.h"
#include "host/window/sdl_handles.h"
#include "host/window/sdl_keys.h"
#include "host/window/sdl_video.h"
#include "host/window/window_picture.h"

namespace host {

class WindowFrontEnd final : public FrontEnd {
 public:
  // SDL's video and a window, hidden until the program switches to graphics, with this border
  // around the picture; nullptr, with the reason in `why`, when no window can be opened here.
  static std::unique_ptr<WindowFrontEnd> open(Border border, std::string& why);
  ~WindowFrontEnd() override;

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
  WindowFrontEnd() = default;
  bool create_window(std::string& why);
  void close_window();
  void wait_for_keys_released();

  void handle(const SDL_Event& event, FrontEndEvents& events);
  void handle_window_event(const SDL_WindowEvent& event, FrontEndEvents& events);
  // The window's own key combinations.
  void perform(HostCommand command);
  void toggle_fullscreen();
  void save_screenshot();

  Border border_ = Border::black;
  SdlVideo video_;
  SdlWindow window_;
  std::unique_ptr<WindowPicture> picture_;
  bool shown_ = false;
  bool minimised_ = false;
  bool redraw_ = true;  // what the window showed is lost (exposed, resized): draw it again
  SdlKeyTranslator keys_;
  TerminalKeys terminal_keys_;
  TerminalText terminal_text_;
  // Fullscreen by hand, where no window manager gives it: the window covers its display, and
  // goes back here afterwards.
  bool covering_display_ = false;
  SDL_Rect windowed_{};
  // The frame the window shows, for screenshots, and to draw only what changed.
  std::unique_ptr<pc::Frame> shown_frame_ = std::make_unique<pc::Frame>();
#ifdef LAVALAMP_HAVE_SCREENSHOTS
  ScreenshotSaver screenshots_;
#endif
  std::string fault_;  // handed over at every take_events: the run ends at the first

  // Presentation at the monitor's refresh, and never faster when vsync does not hold it back.
  pc::Nanos refresh_period_ns_ = 16'666'667;
};

}  // namespace host
