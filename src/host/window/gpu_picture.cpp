#include "host/window/gpu_picture.h"

#include <cstring>

#include "host/window/sdl_textures.h"

namespace host {

GpuPicture::GpuPicture(SdlRenderer renderer, Border border)
    : renderer_(std::move(renderer)), border_(border) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_.get(), &info) == 0) {
    max_texture_ = {info.max_texture_width, info.max_texture_height};
  }
  has_targets_ = SDL_RenderTargetSupported(renderer_.get()) == SDL_TRUE;
}

void GpuPicture::forget_textures() {
  screen_.reset();
  scaled_.reset();
}

bool GpuPicture::ensure_textures(PixelSize factors) {
  if (!screen_) {
    screen_ = make_texture(renderer_.get(), SDL_TEXTUREACCESS_STREAMING, emulated_screen,
                           SDL_ScaleModeNearest);
    if (!screen_) return false;
  }
  if (has_targets_ && (!scaled_ || scaled_factors_ != factors)) {
    const PixelSize size{emulated_screen.width * factors.width,
                         emulated_screen.height * factors.height};
    scaled_ = make_texture(renderer_.get(), SDL_TEXTUREACCESS_TARGET, size, SDL_ScaleModeLinear);
    scaled_factors_ = factors;
  }
  return true;
}

void GpuPicture::upload(const pc::Frame& frame) {
  texture_colours(frame, colours_);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(screen_.get(), nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < emulated_screen.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    const std::uint8_t* indices = frame.pixels.data() + y * emulated_screen.width;
    for (int x = 0; x < emulated_screen.width; ++x) row[x] = colours_[indices[x]];
  }
  SDL_UnlockTexture(screen_.get());
}

void GpuPicture::present(const pc::Frame& frame) {
  SDL_Renderer* r = renderer_.get();
  PixelSize output;
  SDL_GetRendererOutputSize(r, &output.width, &output.height);
  const PixelRect picture = letterbox(output);
  const bool ready =
      ensure_textures(prescale_factors({picture.width, picture.height}, max_texture_));
  if (ready) {
    upload(frame);
    if (scaled_) {
      SDL_SetRenderTarget(r, scaled_.get());
      SDL_RenderCopy(r, screen_.get(), nullptr, nullptr);
      SDL_SetRenderTarget(r, nullptr);
    }
  }
  set_border_colour(r, frame, border_);
  SDL_RenderClear(r);
  if (ready && picture.width > 0 && picture.height > 0) {
    const SDL_Rect destination{picture.x, picture.y, picture.width, picture.height};
    // Without target textures, the one copy is pixel for pixel: sharp, if uneven.
    SDL_RenderCopy(r, scaled_ ? scaled_.get() : screen_.get(), nullptr, &destination);
  }
  SDL_RenderPresent(r);
}

}  // namespace host
