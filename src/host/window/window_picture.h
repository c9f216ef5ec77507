// Draws emulated frames into a window, letterboxed to 4:3 on black (or the VGA's border colour):
// crisp to a whole multiple, then smooth to the window's size. Two ways to get there:
// - GpuPicture: the renderer scales (a streaming texture, a target texture, two copies);
// - SurfacePicture: without a GPU, both scaling steps done here straight into the window's
//   surface.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "host/border.h"
#include "pc/machine.h"

namespace host {

class WindowPicture {
 public:
  // The picture for the window: on a GPU's renderer, with vsync where the system has it, else
  // in its surface; nullptr, with the reason in `why`, when no renderer can be made.
  static std::unique_ptr<WindowPicture> create(SDL_Window* window, Border border, std::string& why);
  virtual ~WindowPicture() = default;

  // Draws the frame and presents it; with vsync this returns at the monitor's next refresh.
  virtual void present(const pc::Frame& frame) = 0;
  // The textures went with a lost rendering device; they are made again on the next frame.
  virtual void forget_textures() = 0;
};

}  // namespace host
