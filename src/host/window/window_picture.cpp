#include "host/window/window_picture.h"

#include <dirent.h>

#include <cstring>
#include <string_view>

#include "host/window/gpu_picture.h"
#include "host/window/surface_picture.h"

namespace host {
namespace {

// Whether the machine has a GPU that OpenGL could run on: a DRM render node (/dev/dri/renderD128
// and on), which every GPU driver of the kernel offers, Mesa's and NVIDIA's alike. Without one
// OpenGL is a software rasteriser; making a context to ask it would load some 70 MB of driver
// only to throw them away.
bool has_render_node() {
  DIR* dri = opendir("/dev/dri");
  if (!dri) return false;
  bool found = false;
  while (const dirent* entry = readdir(dri)) {
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
      found = true;
      break;
    }
  }
  closedir(dri);
  return found;
}

// Whether an OpenGL renderer runs on a software rasteriser after all (Mesa's llvmpipe or
// softpipe: a render node of a device Mesa cannot drive, or one this user may not open).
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

std::unique_ptr<WindowPicture> surface_picture(SDL_Window* window, Border border) {
  // On X11 the surface goes to the server as it is (shared memory), not through OpenGL again.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return std::make_unique<SurfacePicture>(window, border);
}

}  // namespace

// A GPU scales the picture. Without one the CPU scales it straight into the window's surface:
// a software OpenGL spends cores on the renderer's two scaled copies, and SDL's software
// renderer copies the picture twice more than that. A renderer the user chose
// (SDL_RENDER_DRIVER) is kept, but for SDL's software one.
std::unique_ptr<WindowPicture> WindowPicture::create(SDL_Window* window, Border border,
                                                     std::string& why) {
  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (!chosen && !has_render_node()) return surface_picture(window, border);
  SdlRenderer renderer(SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC));
  if (!renderer) {
    why = std::string("no renderer for the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info{};
  const bool software =
      SDL_GetRendererInfo(renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  if (software || (!chosen && rasterises_in_software(renderer.get()))) {
    renderer.reset();
    return surface_picture(window, border);
  }
  return std::make_unique<GpuPicture>(std::move(renderer), border);
}

}  // namespace host
