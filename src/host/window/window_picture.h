// Draws emulated frames into a window: the 320 x 200 palette indices through the frame's palette
// into a streaming texture, copied pixel for pixel up to a whole multiple in a target texture,
// and from there smoothly to the letterboxed 4:3 rectangle, on black.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/window/sdl_handles.h"
#include "host/window/software_scaler.h"
#include "host/window/window_scaling.h"
#include "pc/machine.h"

namespace host {

class WindowPicture {
 public:
  // A renderer for the window, with vsync where the system has it; nullptr, with the reason in
  // `why`, when none can be made.
  static std::unique_ptr<WindowPicture> create(SDL_Window* window, std::string& why);

  // Draws the frame and presents it; with vsync this returns at the monitor's next refresh.
  void present(const pc::Frame& frame);
  // The textures went with a lost rendering device; they are made again on the next frame.
  void forget_textures();

 private:
  explicit WindowPicture(SdlRenderer renderer);
  void upload(const pc::Frame& frame);
  bool ensure_textures(PixelSize factors);
  // Without a GPU: both scaling steps on the CPU into one texture of the picture's size.
  bool draw_in_software(const pc::Frame& frame, PixelRect picture);

  SdlRenderer renderer_;
  PixelSize max_texture_;
  bool has_targets_ = false;
  bool software_ = false;  // SDL's software renderer
  SdlTexture screen_;      // 320 x 200, filled from the frame
  SdlTexture scaled_;      // a whole multiple of it
  PixelSize scaled_factors_;
  SdlTexture picture_texture_;  // the whole picture, for the software renderer
  SoftwareScaler scaler_;
  std::array<std::uint32_t, 256> colours_{};
};

}  // namespace host
