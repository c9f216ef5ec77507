// Ownership of SDL's objects: a window, a renderer, a texture.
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

}  // namespace host
