#include "host/window/window_front_end.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/window/window_scaling.h"
#include "host/window/x11_connection.h"
#ifdef LAVALAMP_HAVE_SCREENSHOTS
#include "image/screenshot.h"
#endif

namespace host {
namespace {

constexpr const char* window_title = "Attempt at a Lava Lamp Simulation";

// What the close button types: Esc, as good as any key to the program.
constexpr pc::Keystroke close_key{0x1B, 0x01};

// As the BIOS clears the text screen when it sets mode 3, so the farewell stands at the top.
constexpr std::string_view clear_screen = "\x1b[H\x1b[2J";

void write_to_terminal(std::string_view bytes) {
  if (!isatty(STDOUT_FILENO)) return;
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
}

}  // namespace

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(pc::Machine& machine, HostSignals& signals,
                                                     std::string& why) {
  std::unique_ptr<WindowFrontEnd> front_end(new WindowFrontEnd(machine, signals));
  if (!front_end->video_.ok()) {
    why = front_end->video_.failure();
    return nullptr;
  }
  end_run_when_x_connection_breaks();
  if (!front_end->create_window(why)) return nullptr;
  return front_end;
}

WindowFrontEnd::WindowFrontEnd(pc::Machine& machine, HostSignals& signals)
    : machine_(machine), signals_(signals) {}

WindowFrontEnd::~WindowFrontEnd() {
  close_window();
}

bool WindowFrontEnd::create_window(std::string& why) {
  PixelSize size = picture_unit;
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
    size = default_window_size({desktop.w, desktop.h});
  window_.reset(SDL_CreateWindow(
      window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) {
    why = std::string("no window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_.get(), picture_unit.width, picture_unit.height);
  picture_ = WindowPicture::create(window_.get(), why);
  if (!picture_) {
    window_.reset();
    return false;
  }
  return true;
}

void WindowFrontEnd::close_window() {
  picture_.reset();
  window_.reset();
  shown_ = false;
}

int WindowFrontEnd::run(ProgramThread& program) {
  while (!program.finished()) {
    if (shown_) {
      serve_window();
    } else {
      wait_without_window(program);
    }
  }
  handshake_.close();
  close_window();
  return program.join();
}

// Text mode: the dialogue is the terminal's and the program's business; nothing to draw.
void WindowFrontEnd::wait_without_window(ProgramThread& program) {
  pollfd fds[3] = {{signals_.fd(), POLLIN, 0},
                   {handshake_.wake_fd(), POLLIN, 0},
                   {program.done_fd(), POLLIN, 0}};
  if (poll(fds, 3, -1) < 0) return;
  serve_signals_and_mode_switch();
}

// One turn of the window's loop: events until the next picture is due, then the picture.
void WindowFrontEnd::serve_window() {
  const Clock::time_point now = Clock::now();
  int timeout_ms = 0;
  if (next_draw_ > now) {
    timeout_ms =
        static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next_draw_ - now).count());
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeout_ms)) {
    handle(event);
    while (shown_ && SDL_PollEvent(&event)) handle(event);
  }
  serve_signals_and_mode_switch();
  if (shown_ && Clock::now() >= next_draw_) draw();
}

void WindowFrontEnd::serve_signals_and_mode_switch() {
  for (int signal_number; (signal_number = signals_.take()) != 0;) {
    if (signal_number != SIGWINCH) end_by_signal(signal_number);
  }
  if (const auto mode = handshake_.pending()) {
    apply_mode(*mode);
    handshake_.served();
  }
}

void WindowFrontEnd::apply_mode(pc::VideoMode mode) {
  if (mode == pc::VideoMode::graphics_320x200) {
    if (!window_) {
      std::string why;
      if (!create_window(why)) end_display_lost(why.c_str());
    }
    SDL_ShowWindow(window_.get());
    SDL_RaiseWindow(window_.get());
    SDL_StartTextInput();
    shown_ = true;
    minimised_ = false;
    SDL_DisplayMode display{};
    const int index = SDL_GetWindowDisplayIndex(window_.get());
    if (index >= 0 && SDL_GetDesktopDisplayMode(index, &display) == 0 && display.refresh_rate > 0) {
      refresh_period_ = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / display.refresh_rate));
    }
    // The switch completes with the window showing the new mode, as the BIOS call returns only
    // once the display runs in it.
    draw();
  } else {
    close_window();
    write_to_terminal(clear_screen);
  }
}

void WindowFrontEnd::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      end_display_lost("the desktop ended the window's session");
    case SDL_WINDOWEVENT:
      handle_window_event(event.window);
      break;
    case SDL_KEYDOWN:
      if (const auto command = host_command_for(event.key.keysym)) {
        if (!event.key.repeat) perform(*command);
      } else if (const auto key = keys_.key_down(event.key.keysym)) {
        press(*key);
      }
      break;
    case SDL_TEXTINPUT:
      for (const pc::Keystroke key : keys_.text_input(event.text.text)) press(key);
      break;
    case SDL_RENDER_DEVICE_RESET:
      picture_->forget_textures();
      break;
    default:
      break;
  }
}

void WindowFrontEnd::handle_window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // Ends the animation as a key does; the window closes when the program leaves mode 13h.
      press(close_key);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimised_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_EXPOSED:
      minimised_ = false;
      break;
    default:
      break;
  }
}

void WindowFrontEnd::perform(HostCommand command) {
  switch (command) {
    case HostCommand::toggle_fullscreen: {
      const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
      SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      break;
    }
    case HostCommand::save_screenshot:
      save_screenshot();
      break;
  }
}

// The emulated frame as it is now, 5 times wide and 6 times tall (1600 x 1200), beside the user.
void WindowFrontEnd::save_screenshot() {
#ifdef LAVALAMP_HAVE_SCREENSHOTS
  machine_.latest_frame(*frame_);
  std::string error;
  const std::string name = image::save_numbered_screenshot(*frame_, ".", 5, error);
  if (name.empty()) {
    std::fprintf(stderr, "lavalamp: no screenshot saved: %s\n", error.c_str());
  } else {
    std::fprintf(stderr, "lavalamp: screenshot saved as %s\n", name.c_str());
  }
#else
  std::fputs("lavalamp: this build cannot save screenshots (no libpng)\n", stderr);
#endif
}

void WindowFrontEnd::press(pc::Keystroke key) {
  machine_.keyboard().press(key);  // into a full buffer it is dropped, as the BIOS drops it
}

// The newest emulated frame, whatever the program is doing: presenting never waits for it.
void WindowFrontEnd::draw() {
  const Clock::time_point start = Clock::now();
  // With vsync the present holds the loop to the monitor's refresh by itself. Where it does not
  // (no vsync to be had, a hidden window), this keeps the loop from drawing faster than that.
  next_draw_ = start + refresh_period_ * 19 / 20;
  if (minimised_) return;
  machine_.latest_frame(*frame_);
  picture_->present(*frame_);
}

void WindowFrontEnd::end_by_signal(int signal_number) {
  const bool had_window = shown_;
  close_window();
  if (!had_window) write_to_terminal("\n");  // off the prompt's line
  std::_Exit(exit_status_for_signal(signal_number));
}

void WindowFrontEnd::end_display_lost(const char* what) {
  std::fprintf(stderr, "lavalamp: %s; the run ends here\n", what);
  std::_Exit(1);
}

}  // namespace host
