#include "host/window/sdl_textures.h"

namespace host {

SdlTexture make_texture(SDL_Renderer* renderer, int access, PixelSize size, SDL_ScaleMode scale) {
  SdlTexture texture(SDL_CreateTexture(renderer, texture_format, access, size.width, size.height));
  if (texture) {
    SDL_SetTextureScaleMode(texture.get(), scale);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
  }
  return texture;
}

void texture_colours(const pc::Frame& frame, std::array<std::uint32_t, 256>& colours) {
  if (frame.mode != pc::VideoMode::graphics_320x200) {
    colours.fill(0);
    return;
  }
  for (int i = 0; i < 256; ++i) {
    const pc::Rgb8& c = frame.colours[i];
    colours[i] = std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
  }
}

void set_border_colour(SDL_Renderer* renderer, const pc::Frame& frame, Border border) {
  const pc::Rgb8 c = border_colour(frame, border);
  SDL_SetRenderDrawColor(renderer, c.red, c.green, c.blue, 255);
}

}  // namespace host
