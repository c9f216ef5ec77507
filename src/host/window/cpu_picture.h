// The window's picture scaled on the CPU, for SDL's software renderer: both scaling steps, crisp
// and smooth, into one texture of the picture's size, copied pixel for pixel; only the bars
// around it are filled.
#pragma once

#include <array>
#include <cstdint>

#include "host/window/sdl_handles.h"
#include "host/window/software_scaler.h"
#include "host/window/window_picture.h"
#include "host/window/window_scaling.h"

namespace host {

class CpuPicture final : public WindowPicture {
 public:
  CpuPicture(SdlRenderer renderer, Border border)
      : renderer_(std::move(renderer)), border_(border) {}
  void present(const pc::Frame& frame) override;
  void forget_textures() override { picture_texture_.reset(); }

 private:
  bool draw(const pc::Frame& frame, PixelRect picture);

  SdlRenderer renderer_;
  Border border_;
  SdlTexture picture_texture_;  // the whole picture
  SoftwareScaler scaler_;
  std::array<std::uint32_t, 256> colours_{};
};

}  // namespace host
