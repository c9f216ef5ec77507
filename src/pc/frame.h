// One emulated frame as a front end shows it, and the video modes it can be in.
#pragma once

#include <cstdint>

#include "pc/vga_dac.h"
#include "pc/video_memory.h"

namespace pc {

enum class VideoMode : std::uint8_t {
  text_80x25 = 0x03,
  graphics_320x200 = 0x13,
};

// What a front end shows: the screen and the palette of one emulated frame.
struct Frame {
  VideoMode mode = VideoMode::text_80x25;
  std::int64_t number = -1;  // the retrace that began this frame's palette; -1 while none paced
  ScreenPixels pixels{};
  // The colour each pixel value shows: the DAC entry it selects through the PEL mask.
  Palette palette{};
  // The same in 8-bit colour, as the DAC widened it: what front ends pack into their pixels.
  Colours colours{};
  // The attribute controller's overscan colour: the pixel value the border around the picture
  // shows, in the colour palette[overscan].
  std::uint8_t overscan = 0;
  // The video memory's store count when `pixels` was copied: a frame filled again while it
  // stands keeps its pixels instead of copying them anew.
  std::uint64_t pixels_generation = ~std::uint64_t{0};
};

}  // namespace pc
