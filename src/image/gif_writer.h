// An animation of one indexed picture under changing palettes, as a looping GIF: frame f shows
// the picture under palette f, widened from 6 to 8 bits a channel, for delays[f] hundredths of a
// second; a delay longer than a GIF frame can stand (655.35 s) is held by as few frames that
// change nothing as it takes, so the animation lasts as long as its delays say. The frames are
// laid out as gif_frames.h says (only what changes, with the smallest colour tables) and
// compressed as lzw_encoder.h says; giflib writes the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/picture_scaling.h"
#include "image/result.h"
#include "pc/vga_dac.h"

namespace image {

struct PaletteAnimation {
  IndexedImage picture;
  std::vector<pc::Palette> palettes;  // one a frame
  std::vector<int> delays;            // one a frame, in hundredths of a second
};

// Told after each frame is encoded, with the frames and the bytes written so far.
using FrameWritten = std::function<void(int frames, std::int64_t bytes)>;

// Writes the GIF to `fd`, which stays open. Needs at least one frame. Loops forever.
Result<> write_animated_gif(const PaletteAnimation& animation, int fd,
                            const FrameWritten& frame_written);

}  // namespace image
