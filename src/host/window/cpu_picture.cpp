#include "host/window/cpu_picture.h"

#include "host/window/sdl_textures.h"

namespace host {

bool CpuPicture::draw(const pc::Frame& frame, PixelRect picture) {
  const PixelSize size{picture.width, picture.height};
  if (size.width <= 0 || size.height <= 0) return false;
  if (!picture_texture_ || scaler_.picture() != size) {
    picture_texture_ =
        make_texture(renderer_.get(), SDL_TEXTUREACCESS_STREAMING, size, SDL_ScaleModeNearest);
    if (!picture_texture_) return false;
    scaler_.resize(size, prescale_factors(size, {}));  // no texture: no size limit
  }
  texture_colours(frame, colours_);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_texture_.get(), nullptr, &pixels, &pitch) != 0) return false;
  scaler_.scale(frame.pixels, colours_, static_cast<std::uint8_t*>(pixels), pitch);
  SDL_UnlockTexture(picture_texture_.get());
  return true;
}

void CpuPicture::present(const pc::Frame& frame) {
  SDL_Renderer* r = renderer_.get();
  PixelSize output;
  SDL_GetRendererOutputSize(r, &output.width, &output.height);
  const PixelRect picture = letterbox(output);
  set_border_colour(r, frame, border_);
  if (draw(frame, picture)) {
    // Only the bars are filled: clearing the whole window first would write it twice.
    const SDL_Rect bars[4] = {
        {0, 0, output.width, picture.y},
        {0, picture.y + picture.height, output.width, output.height - picture.y - picture.height},
        {0, picture.y, picture.x, picture.height},
        {picture.x + picture.width, picture.y, output.width - picture.x - picture.width,
         picture.height}};
    for (const SDL_Rect& bar : bars) {
      if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(r, &bar);
    }
    const SDL_Rect destination{picture.x, picture.y, picture.width, picture.height};
    SDL_RenderCopy(r, picture_texture_.get(), nullptr, &destination);  // pixel for pixel
  } else {
    SDL_RenderClear(r);
  }
  SDL_RenderPresent(r);
}

}  // namespace host
