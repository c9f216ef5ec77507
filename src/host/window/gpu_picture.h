// The window's picture scaled by the renderer: the 320 x 200 palette indices through the frame's
// palette into a streaming texture, copied pixel for pixel up to a whole multiple in a target
// texture, and from there smoothly to the letterboxed 4:3 rectangle.
#pragma once

#include <array>
#include <cstdint>

#include "host/window/sdl_handles.h"
#include "host/window/window_picture.h"
#include "host/window/window_scaling.h"

namespace host {

class GpuPicture final : public WindowPicture {
 public:
  GpuPicture(SdlRenderer renderer, Border border);
  void present(const pc::Frame& frame) override;
  void forget_textures() override;

 private:
  bool ensure_textures(PixelSize factors);
  void upload(const pc::Frame& frame);

  SdlRenderer renderer_;
  Border border_;
  PixelSize max_texture_;
  bool has_targets_ = false;
  SdlTexture screen_;  // 320 x 200, filled from the frame
  SdlTexture scaled_;  // a whole multiple of it
  PixelSize scaled_factors_;
  std::array<std::uint32_t, 256> colours_{};
};

}  // namespace host
