// The window's picture scaled on the CPU straight into the window's surface, where no GPU is
// there to scale it: both scaling steps, crisp and smooth, written once into the surface SDL
// hands to the display; only the bars around it are filled.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/window/software_scaler.h"
#include "host/window/window_picture.h"
#include "host/window/window_scaling.h"

namespace host {

class SurfacePicture final : public WindowPicture {
 public:
  SurfacePicture(SDL_Window* window, Border border) : window_(window), border_(border) {}
  void present(const pc::Frame& frame) override;
  void forget_textures() override {}

 private:
  SDL_Window* window_;
  Border border_;
  SoftwareScaler scaler_;
  std::array<std::uint32_t, 256> colours_{};
  // For a surface of other than 4 bytes a pixel: the picture as 0x00RRGGBB, then converted.
  std::vector<std::uint8_t> staging_;
};

}  // namespace host
