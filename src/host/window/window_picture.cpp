#include "host/window/window_picture.h"

#include <cstring>
#include <string_view>

#include "host/window/cpu_picture.h"
#include "host/window/gpu_picture.h"

namespace host {
namespace {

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

std::unique_ptr<WindowPicture> WindowPicture::create(SDL_Window* window, Border border,
                                                     std::string& why) {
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
  SDL_RendererInfo info{};
  const bool software =
      SDL_GetRendererInfo(renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  if (software) return std::make_unique<CpuPicture>(std::move(renderer), border);
  return std::make_unique<GpuPicture>(std::move(renderer), border);
}

}  // namespace host
