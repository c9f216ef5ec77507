// An animation of one indexed picture under changing palettes, as a looping GIF: every frame
// holds the same pixel indices and its own local colour table, the VGA palette of that frame
// widened from 6 to 8 bits a channel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "image/picture_scaling.h"
#include "pc/vga_dac.h"

namespace image {

struct PaletteAnimation {
  IndexedImage picture;
  std::vector<pc::Palette> palettes;  // one a frame
  std::vector<int> delays;            // one a frame, in hundredths of a second
};

// Told after each frame is written, with the number written so far.
using FrameWritten = std::function<void(int frames)>;

// Needs at least one frame. Loops forever. On failure gives false with the reason in `error`,
// and leaves no file behind.
bool write_animated_gif(const PaletteAnimation& animation, const std::string& path,
                        const FrameWritten& frame_written, std::string& error);

}  // namespace image
