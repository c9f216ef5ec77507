#include "host/window/surface_picture.h"

namespace host {

void SurfacePicture::present(const pc::Frame& frame) {
  // The surface is the window's size; SDL makes it anew after a resize.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const SDL_PixelFormat* format = surface->format;
  const PixelRect picture = letterbox({surface->w, surface->h});
  const pc::Rgb8 border = border_colour(frame, border_);
  const Uint32 bar_colour = SDL_MapRGB(format, border.red, border.green, border.blue);
  const SDL_Rect bars[4] = {
      {0, 0, surface->w, picture.y},
      {0, picture.y + picture.height, surface->w, surface->h - picture.y - picture.height},
      {0, picture.y, picture.x, picture.height},
      {picture.x + picture.width, picture.y, surface->w - picture.x - picture.width,
       picture.height}};
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, bar_colour);
  }
  if (picture.width > 0 && picture.height > 0) {
    const PixelSize size{picture.width, picture.height};
    if (scaler_.picture() != size) scaler_.resize(size, prescale_factors(size, {}));
    const bool text = frame.mode != pc::VideoMode::graphics_320x200;  // about to close: black
    const bool direct = format->BytesPerPixel == 4;
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      const pc::Rgb8 c = text ? pc::Rgb8{} : frame.colours[i];
      colours_[i] = direct ? SDL_MapRGB(format, c.red, c.green, c.blue)
                           : std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
    }
    const int row_bytes = picture.width * 4;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* origin = static_cast<std::uint8_t*>(surface->pixels) +
                   std::size_t(picture.y) * surface->pitch + picture.x * format->BytesPerPixel;
    if (direct) {
      scaler_.scale(frame.pixels, colours_, origin, surface->pitch);
    } else {
      staging_.resize(std::size_t(row_bytes) * picture.height);
      scaler_.scale(frame.pixels, colours_, staging_.data(), row_bytes);
      SDL_ConvertPixels(picture.width, picture.height, SDL_PIXELFORMAT_RGB888, staging_.data(),
                        row_bytes, format->format, origin, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }
  SDL_UpdateWindowSurface(window_);
}

}  // namespace host
