#include "host/window/sdl_video.h"

#include <SDL.h>

#include <cstdlib>

namespace host {
namespace {

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

SdlVideo::SdlVideo() {
  // The host takes its signals from a file descriptor; SDL must not install handlers of its own.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The close button is a key for the program, not the end of the application.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A window on the desktop the environment names: never SDL's offscreen driver or the console's
  // KMS/DRM, and no attempt at a display that is not there (Wayland's client library complains
  // on standard error). SDL_VIDEODRIVER, when set, is the user's choice and stands.
  std::string displays;
  if (!is_set("SDL_VIDEODRIVER")) {
    std::string drivers;
    if (is_set("DISPLAY")) {
      drivers = "x11";
      displays = std::string("DISPLAY=") + std::getenv("DISPLAY");
    }
    // A relative socket name lives in XDG_RUNTIME_DIR; without it there is no Wayland to reach.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland && (*wayland == '/' || is_set("XDG_RUNTIME_DIR"))) {
      drivers += drivers.empty() ? "wayland" : ",wayland";
      displays +=
          (displays.empty() ? "WAYLAND_DISPLAY=" : ", WAYLAND_DISPLAY=") + std::string(wayland);
    }
    if (drivers.empty()) {
      failure_ =
          "no X11 or Wayland display is set (DISPLAY, or WAYLAND_DISPLAY with XDG_RUNTIME_DIR)";
      return;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!ok_) {
    failure_ =
        displays.empty() ? std::string("SDL's video did not start") : "no display at " + displays;
    failure_ += std::string(" (SDL: ") + SDL_GetError() + ")";
  }
}

SdlVideo::~SdlVideo() {
  if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

}  // namespace host
