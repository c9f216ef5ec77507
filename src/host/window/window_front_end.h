// The window front end: the dialogue stays in the terminal it was started from; at the switch to
// mode 13h a window shows the emulated screen, and at the switch back to text mode it closes.
// Keys pressed in the window go into the PC's keyboard buffer.
//
// All of SDL runs on the thread that calls run(); the program runs on its own thread, and the two
// meet only in the mode handshake, the keyboard buffer and the machine's latest frame.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "host/mode_handshake.h"
#include "host/program_thread.h"
#include "host/signals.h"
#include "host/window/host_keys.h"
#include "host/window/sdl_handles.h"
#include "host/window/sdl_keys.h"
#include "host/window/sdl_video.h"
#include "host/window/window_picture.h"
#include "pc/machine.h"

namespace host {

class WindowFrontEnd final : public pc::DisplayHost {
 public:
  // SDL's video and a window, hidden until the program switches to graphics; nullptr, with the
  // reason in `why`, when no window can be opened here.
  static std::unique_ptr<WindowFrontEnd> open(pc::Machine& machine, HostSignals& signals,
                                              std::string& why);
  ~WindowFrontEnd() override;

  void video_mode_changed(pc::VideoMode mode) override { handshake_.request(mode); }

  // Serves the window until the program ends; gives the exit status.
  int run(ProgramThread& program);

 private:
  using Clock = std::chrono::steady_clock;

  WindowFrontEnd(pc::Machine& machine, HostSignals& signals);
  bool create_window(std::string& why);
  void close_window();

  void wait_without_window(ProgramThread& program);
  void serve_window();
  void serve_signals_and_mode_switch();
  void apply_mode(pc::VideoMode mode);
  void handle(const SDL_Event& event);
  void handle_window_event(const SDL_WindowEvent& event);
  // The window's own key combinations.
  void perform(HostCommand command);
  void save_screenshot();
  void press(pc::Keystroke key);
  void draw();
  [[noreturn]] void end_by_signal(int signal_number);
  [[noreturn]] void end_display_lost(const char* what);

  pc::Machine& machine_;
  HostSignals& signals_;
  ModeHandshake handshake_;
  SdlVideo video_;
  SdlWindow window_;
  std::unique_ptr<WindowPicture> picture_;
  bool shown_ = false;
  bool minimised_ = false;
  SdlKeyTranslator keys_;
  std::unique_ptr<pc::Frame> frame_ = std::make_unique<pc::Frame>();

  // Presentation: at the monitor's refresh, and never faster when vsync does not hold it back.
  Clock::duration refresh_period_ = std::chrono::microseconds(16'667);
  Clock::time_point next_draw_{};
};

}  // namespace host
