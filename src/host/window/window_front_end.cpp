#include "host/window/window_front_end.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/display_title.h"
#include "host/window/window_scaling.h"
#include "host/window/x11_connection.h"
#ifdef LAVALAMP_HAVE_SCREENSHOTS
#endif

namespace host {
namespace {

// What the close button types: Esc, as good as any key to the program.
constexpr pc::Keystroke close_key{0x1B, 0x01};

// How long the window waits, at the end, for the key that ended the run to be let go.
constexpr Uint64 key_release_wait_ms = 500;

// As the BIOS clears the text screen when it sets mode 3, so the farewell stands at the top.
constexpr std::string_view clear_screen = "\x1b[H\x1b[2J";

// Whether b would show what a shows: then the window keeps what it has.
bool same_picture(const pc::Frame& a, const pc::Frame& b) {
  return a.mode == b.mode && a.pixels_generation != ~std::uint64_t{0} &&
         a.pixels_generation == b.pixels_generation && a.overscan == b.overscan &&
         a.colours == b.colours;
}

}  // namespace

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(Border border, std::string& why) {
  std::unique_ptr<WindowFrontEnd> front_end(new WindowFrontEnd());
  front_end->border_ = border;
  if (!front_end->video_.ok()) {
    why = front_end->video_.failure();
    return nullptr;
  }
  end_run_on_x_failures();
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
  window_.reset(
      SDL_CreateWindow(std::string(display_title).c_str(), SDL_WINDOWPOS_CENTERED,
                       SDL_WINDOWPOS_CENTERED, size.width, size.height,
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) {
    why = std::string("no window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_.get(), picture_unit.width, picture_unit.height);
  picture_ = WindowPicture::create(window_.get(), border_, why);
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
  covering_display_ = false;
}

bool WindowFrontEnd::enter_graphics() {
  // The terminal's keys too, unless the job is in the background: then the window's alone.
  terminal_keys_.take(/*raw_output=*/false);
  if (shown_) return true;  // continued after a stop: the window stayed
  if (!window_) {
    std::string why;
    if (!create_window(why)) {
      fault_ = why;
      return true;
    }
  }
  SDL_ShowWindow(window_.get());
  SDL_RaiseWindow(window_.get());
  SDL_StartTextInput();
  shown_ = true;
  minimised_ = false;
  redraw_ = true;
  SDL_DisplayMode display{};
  const int index = SDL_GetWindowDisplayIndex(window_.get());
  if (index >= 0 && SDL_GetDesktopDisplayMode(index, &display) == 0 && display.refresh_rate > 0) {
    refresh_period_ns_ = 1'000'000'000 / display.refresh_rate;
  }
  return true;
}

void WindowFrontEnd::leave_graphics(Handover why) {
  terminal_keys_.give_back();
#ifdef LAVALAMP_HAVE_SCREENSHOTS
  screenshots_.finish();  // an end, a stop or text mode: the screenshot asked for is whole
#endif
  // A stopped job's window stays, as it was; the terminal is the shell's meanwhile.
  if (why == Handover::stopped) return;
  if (why == Handover::text_mode) wait_for_keys_released();
  close_window();
  if (why == Handover::text_mode) terminal_text_.write(clear_screen);
}

// The key that ended the run may still be held down. A program that sends the window keys by
// its id (xdotool key --window) fails with BadWindow when the window is destroyed between the
// press and the release, so the window stays until the keys it saw go down are up again, or at
// most key_release_wait_ms.
void WindowFrontEnd::wait_for_keys_released() {
  const auto any_key_down = [] {
    int count = 0;
    const Uint8* down = SDL_GetKeyboardState(&count);
    return std::any_of(down, down + count, [](Uint8 key) { return key != 0; });
  };
  const Uint64 deadline = SDL_GetTicks64() + key_release_wait_ms;
  while (shown_ && any_key_down() && SDL_GetTicks64() < deadline) {
    SDL_Delay(2);
    SDL_PumpEvents();  // the keyboard's state follows the events; nothing else matters now
  }
}

// The newest emulated frame, whatever the program is doing: presenting never waits for it. The
// window is drawn only when the picture changed (its pixels, its palette, its border) or the
// window lost what it showed: while the lamp turns, a new palette comes every 4th retrace.
void WindowFrontEnd::present(const pc::Frame& frame) {
  const bool visible = shown_ && !minimised_;
  if (visible && !redraw_ && same_picture(frame, *shown_frame_)) return;
  *shown_frame_ = frame;
  if (!visible) return;
  redraw_ = false;
  picture_->present(frame);
}

// With vsync the present holds the loop to the monitor's refresh by itself. Where it does not
// (no vsync to be had, a hidden window), this keeps the loop from drawing faster than that.
pc::Nanos WindowFrontEnd::next_frame_due(pc::Nanos now) {
  return now + refresh_period_ns_ * 19 / 20;
}

void WindowFrontEnd::take_events(FrontEndEvents& events) {
  SDL_Event event;
  while (shown_ && fault_.empty() && SDL_PollEvent(&event)) handle(event, events);
  terminal_keys_.read(events);
  if (!fault_.empty()) events.fault(fault_);
}

void WindowFrontEnd::show_title(std::string_view progress) {
  if (!window_) return;
  std::string title(display_title);
  if (!progress.empty()) title.append(" \u2014 ").append(progress);
  SDL_SetWindowTitle(window_.get(), title.c_str());
}

void WindowFrontEnd::handle(const SDL_Event& event, FrontEndEvents& events) {
  switch (event.type) {
    case SDL_QUIT:
      fault_ = "the desktop ended the window's session";
      break;
    case SDL_WINDOWEVENT:
      handle_window_event(event.window, events);
      break;
    case SDL_KEYDOWN:
      if (const auto command = host_command_for(event.key.keysym)) {
        if (!event.key.repeat) perform(*command);
      } else if (const auto key = keys_.key_down(event.key.keysym)) {
        events.key(*key);
      }
      break;
    case SDL_TEXTINPUT:
      for (const pc::Keystroke key : keys_.text_input(event.text.text)) events.key(key);
      break;
    case SDL_RENDER_DEVICE_RESET:
      picture_->forget_textures();
      redraw_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      redraw_ = true;
      break;
    default:
      break;
  }
}

void WindowFrontEnd::handle_window_event(const SDL_WindowEvent& event, FrontEndEvents& events) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // Ends the animation as a key does; the window closes when the program leaves mode 13h.
      events.key(close_key);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimised_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_EXPOSED:
      minimised_ = false;
      redraw_ = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      redraw_ = true;
      break;
    default:
      break;
  }
}

void WindowFrontEnd::perform(HostCommand command) {
  switch (command) {
    case HostCommand::toggle_fullscreen:
      toggle_fullscreen();
      break;
    case HostCommand::save_screenshot:
      save_screenshot();
      break;
  }
}

// Fullscreen is the window manager's to give. Without one (a bare X server) SDL's fullscreen
// claims the display's size for a window that keeps its own, and the picture is laid out for a
// size it does not have; there the window is made to cover its display by hand, its size then
// the real one, and put back where it was on the next toggle.
void WindowFrontEnd::toggle_fullscreen() {
  SDL_Window* window = window_.get();
  if (covering_display_) {
    SDL_SetWindowSize(window, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    covering_display_ = false;
    return;
  }
  const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_Rect display{};
  if (!fullscreen && !window_manager_present(window) &&
      SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) == 0) {
    SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
    covering_display_ = true;
    return;
  }
  SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The frame shown last, 5 times wide and 6 times tall (1600 x 1200), beside the user.
void WindowFrontEnd::save_screenshot() {
#ifdef LAVALAMP_HAVE_SCREENSHOTS
  screenshots_.save(*shown_frame_);
#else
  std::fputs("lavalamp: this build cannot save screenshots (no libpng)\n", stderr);
#endif
}

}  // namespace host
