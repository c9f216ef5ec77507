// Ownership of SDL's objects: the video subsystem, a window, a renderer, a texture.
#pragma once

#include <SDL.h>

#include <memory>

namespace host {

struct SdlDestroy {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

using SdlWindow = std::unique_ptr<SDL_Window, SdlDestroy>;
using SdlRenderer = std::unique_ptr<SDL_Renderer, SdlDestroy>;
using SdlTexture = std::unique_ptr<SDL_Texture, SdlDestroy>;

// SDL's video subsystem for as long as this lives. SDL must not install signal handlers of its
// own: the host takes its signals from a file descriptor.
class SdlVideo {
 public:
  SdlVideo() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The close button is a key for the program, not the end of the application.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  ~SdlVideo() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

}  // namespace host
