#include "host/window/window_picture.h"

#include <cstring>
#include <string_view>

#include "pc/dac_colour.h"

namespace host {
namespace {

constexpr Uint32 texture_format = SDL_PIXELFORMAT_RGB888;

std::uint32_t xrgb_of(const pc::Rgb6& c) {
  return std::uint32_t{pc::widen_6_to_8(c.red)} << 16 |
         std::uint32_t{pc::widen_6_to_8(c.green)} << 8 | pc::widen_6_to_8(c.blue);
}

SdlTexture make_texture(SDL_Renderer* renderer, int access, PixelSize size, SDL_ScaleMode scale) {
  SdlTexture texture(SDL_CreateTexture(renderer, texture_format, access, size.width, size.height));
  if (texture) {
    SDL_SetTextureScaleMode(texture.get(), scale);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
  }
  return texture;
}

// Whether an OpenGL renderer runs on a software rasteriser (Mesa's llvmpipe or softpipe: a
// virtual X server, a machine without a GPU driver).
bool rasterises_in_software(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned int);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  constexpr unsigned int gl_renderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(get_string(gl_renderer));
  if (!name) return false;
  const std::string_view renderer_name(name);
  return renderer_name.find("llvmpipe") != std::string_view::npos ||
         renderer_name.find("softpipe") != std::string_view::npos ||
         renderer_name.find("Software Rasterizer") != std::string_view::npos;
}

}  // namespace

std::unique_ptr<WindowPicture> WindowPicture::create(SDL_Window* window, std::string& why) {
  SdlRenderer renderer(SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC));
  // A software OpenGL spends several cores on each frame's two scaled copies; SDL's own software
  // renderer does them in a fraction of one. Unless the user chose a renderer (SDL_RENDER_DRIVER).
  if (renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && rasterises_in_software(renderer.get())) {
    renderer.reset();
    // The window's surface straight to the X server, not through OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer.reset(
        SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC));
  }
  if (!renderer) {
    why = std::string("no renderer for the window: ") + SDL_GetError();
    return nullptr;
  }
  return std::unique_ptr<WindowPicture>(new WindowPicture(std::move(renderer)));
}

WindowPicture::WindowPicture(SdlRenderer renderer) : renderer_(std::move(renderer)) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_.get(), &info) == 0) {
    max_texture_ = {info.max_texture_width, info.max_texture_height};
  }
  has_targets_ = SDL_RenderTargetSupported(renderer_.get()) == SDL_TRUE;
  software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void WindowPicture::forget_textures() {
  screen_.reset();
  scaled_.reset();
  picture_texture_.reset();
}

bool WindowPicture::ensure_textures(PixelSize factors) {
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

void WindowPicture::upload(const pc::Frame& frame) {
  for (int i = 0; i < 256; ++i) colours_[i] = xrgb_of(frame.palette[i]);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(screen_.get(), nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < emulated_screen.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    const std::uint8_t* indices = frame.pixels.data() + y * emulated_screen.width;
    if (frame.mode == pc::VideoMode::graphics_320x200) {
      for (int x = 0; x < emulated_screen.width; ++x) row[x] = colours_[indices[x]];
    } else {
      // Text mode has no picture in this window: it is about to close.
      std::memset(row, 0, sizeof(std::uint32_t) * emulated_screen.width);
    }
  }
  SDL_UnlockTexture(screen_.get());
}

bool WindowPicture::draw_in_software(const pc::Frame& frame, PixelRect picture) {
  const PixelSize size{picture.width, picture.height};
  if (size.width <= 0 || size.height <= 0) return false;
  if (!picture_texture_ || scaler_.picture() != size) {
    picture_texture_ =
        make_texture(renderer_.get(), SDL_TEXTUREACCESS_STREAMING, size, SDL_ScaleModeNearest);
    if (!picture_texture_) return false;
    scaler_.resize(size, prescale_factors(size, {}));  // no texture: no size limit
  }
  if (frame.mode == pc::VideoMode::graphics_320x200) {
    for (int i = 0; i < 256; ++i) colours_[i] = xrgb_of(frame.palette[i]);
  } else {
    colours_.fill(0);  // text mode has no picture in this window: it is about to close
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_texture_.get(), nullptr, &pixels, &pitch) != 0) return false;
  scaler_.scale(frame.pixels, colours_, static_cast<std::uint8_t*>(pixels), pitch);
  SDL_UnlockTexture(picture_texture_.get());
  return true;
}

void WindowPicture::present(const pc::Frame& frame) {
  SDL_Renderer* r = renderer_.get();
  PixelSize output;
  SDL_GetRendererOutputSize(r, &output.width, &output.height);
  const PixelRect picture = letterbox(output);
  if (software_) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    if (draw_in_software(frame, picture)) {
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
    return;
  }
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
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  if (ready && picture.width > 0 && picture.height > 0) {
    const SDL_Rect destination{picture.x, picture.y, picture.width, picture.height};
    // Without target textures, the one copy is pixel for pixel: sharp, if uneven.
    SDL_RenderCopy(r, scaled_ ? scaled_.get() : screen_.get(), nullptr, &destination);
  }
  SDL_RenderPresent(r);
}

}  // namespace host
