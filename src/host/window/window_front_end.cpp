#include "host/window/window_front_end.h"

#include <unistd.h>

#include <cstdio>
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

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(std::string& why) {
  std::unique_ptr<WindowFrontEnd> front_end(new WindowFrontEnd());
  if (!front_end->video_.ok()) {
    why = front_end->video_.failure();
    return nullptr;
  }
  end_run_when_x_connection_breaks();
  if (!front_end->create_window(why)) return nullptr;
  return front_end;
}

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
  picture_ = WindowPicture::create(window_.get(), border_from_environment(), why);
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

void WindowFrontEnd::enter_graphics() {
  if (!window_) {
    std::string why;
    if (!create_window(why)) {
      fault_ = why;
      return;
    }
  }
  SDL_ShowWindow(window_.get());
  SDL_RaiseWindow(window_.get());
  SDL_StartTextInput();
  shown_ = true;
  minimised_ = false;
  SDL_DisplayMode display{};
  const int index = SDL_GetWindowDisplayIndex(window_.get());
  if (index >= 0 && SDL_GetDesktopDisplayMode(index, &display) == 0 && display.refresh_rate > 0) {
    refresh_period_ns_ = 1'000'000'000 / display.refresh_rate;
  }
}

void WindowFrontEnd::leave_graphics(Handover why) {
  close_window();
  if (why == Handover::text_mode) write_to_terminal(clear_screen);
}

// The newest emulated frame, whatever the program is doing: presenting never waits for it.
void WindowFrontEnd::present(const pc::Frame& frame) {
  *shown_frame_ = frame;
  if (!shown_ || minimised_) return;
  picture_->present(frame);
}

// With vsync the present holds the loop to the monitor's refresh by itself. Where it does not
// (no vsync to be had, a hidden window), this keeps the loop from drawing faster than that.
pc::Nanos WindowFrontEnd::next_frame_due(pc::Nanos now) {
  return now + refresh_period_ns_ * 19 / 20;
}

void WindowFrontEnd::take_keys(const KeySink& keys) {
  SDL_Event event;
  while (shown_ && fault_.empty() && SDL_PollEvent(&event)) handle(event, keys);
}

void WindowFrontEnd::show_title(std::string_view progress) {
  if (!window_) return;
  std::string title = window_title;
  if (!progress.empty()) title.append(" \u2014 ").append(progress);
  SDL_SetWindowTitle(window_.get(), title.c_str());
}

void WindowFrontEnd::handle(const SDL_Event& event, const KeySink& keys) {
  switch (event.type) {
    case SDL_QUIT:
      fault_ = "the desktop ended the window's session";
      break;
    case SDL_WINDOWEVENT:
      handle_window_event(event.window, keys);
      break;
    case SDL_KEYDOWN:
      if (const auto command = host_command_for(event.key.keysym)) {
        if (!event.key.repeat) perform(*command);
      } else if (const auto key = keys_.key_down(event.key.keysym)) {
        keys(*key);
      }
      break;
    case SDL_TEXTINPUT:
      for (const pc::Keystroke key : keys_.text_input(event.text.text)) keys(key);
      break;
    case SDL_RENDER_DEVICE_RESET:
      picture_->forget_textures();
      break;
    default:
      break;
  }
}

void WindowFrontEnd::handle_window_event(const SDL_WindowEvent& event, const KeySink& keys) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // Ends the animation as a key does; the window closes when the program leaves mode 13h.
      keys(close_key);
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

// The frame shown last, 5 times wide and 6 times tall (1600 x 1200), beside the user.
void WindowFrontEnd::save_screenshot() {
#ifdef LAVALAMP_HAVE_SCREENSHOTS
  std::string error;
  const std::string name = image::save_numbered_screenshot(*shown_frame_, ".", 5, error);
  if (name.empty()) {
    std::fprintf(stderr, "lavalamp: no screenshot saved: %s\n", error.c_str());
  } else {
    std::fprintf(stderr, "lavalamp: screenshot saved as %s\n", name.c_str());
  }
#else
  std::fputs("lavalamp: this build cannot save screenshots (no libpng)\n", stderr);
#endif
}

}  // namespace host
