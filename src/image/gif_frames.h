// The frames of a palette animation as a GIF holds them compactly, each one still rendering the
// picture exactly as its palette shows it.
//
// The first frame is whole. Each later frame is drawn over the one before it (disposal "do not
// dispose"), so it holds only the bounding box of the pixels whose colour changes; within that
// box a pixel that keeps its colour may be transparent or its colour drawn again, and both are
// offered to the compressor (lzw_encoder.h), which takes whichever compresses better. Colour
// tables are as small as the frame allows: a power of two entries (as a GIF requires) holding the
// colours that change, a transparent slot when the frame needs one, and as many of the colours
// that stay as fit in the same size. A global table holds every colour of the animation when they
// fit in one, and a frame uses it unless a smaller table of its own would do.
//
// Since one picture of palette indices underlies every frame, whether a pixel changes colour
// depends on its index alone; a frame is worked out from two palettes and a box for each index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/picture_scaling.h"
#include "pc/vga_dac.h"

namespace image {

struct GifColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const GifColour&, const GifColour&) = default;
};

// A table as a GIF stores it: 2, 4, ... 256 entries.
using GifColourTable = std::vector<GifColour>;

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  // Width * height entries of the frame's table, row by row: with the transparent entry wherever
  // a pixel keeps its colour, and `alike` with that colour again where the table holds it.
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> alike;
  int code_bits = 2;  // the LZW minimum code size: the table's bits, at least 2
  bool uses_global_table = true;
  GifColourTable local_colours;  // when not using the global table
  int transparent = -1;          // the entry that leaves the frame before showing; -1: none
};

class GifFramePlanner {
 public:
  // Frame f shows `picture` under palettes[f]. The planner keeps references to both.
  GifFramePlanner(const IndexedImage& picture, const std::vector<pc::Palette>& palettes);

  const GifColourTable& global_colours() const { return global_colours_; }

  // Frame f, given that frame f - 1 was the last one shown (none for f = 0).
  void plan(std::size_t f, GifFrame& frame);
  // Frame f once more, right after itself: a frame that changes nothing, one transparent pixel,
  // to hold the picture longer than one frame's delay can.
  void plan_again(std::size_t f, GifFrame& frame);

 private:
  // Frame f drawn over palette `before`; none: the whole picture.
  void plan_over(std::size_t f, const pc::Palette* before, GifFrame& frame);

  struct Box {
    int left = 0;
    int top = 0;
    int right = -1;  // inclusive; right < left: no pixel
    int bottom = -1;
    bool empty() const { return right < left; }
  };

  // A DAC colour as one number, for comparing and for looking up its global entry.
  static std::uint32_t colour_key(const pc::Rgb6& colour) {
    return (std::uint32_t{colour.red} & 63u) << 12 | (std::uint32_t{colour.green} & 63u) << 6 |
           (std::uint32_t{colour.blue} & 63u);
  }

  const IndexedImage& picture_;
  const std::vector<pc::Palette>& palettes_;
  Box index_boxes_[256];  // where each index occurs in the picture
  // The global entry of every colour key, -1 for a colour the global table lacks.
  std::vector<std::int16_t> global_entry_;
  GifColourTable global_colours_;
  int global_transparent_ = -1;
  std::vector<std::int16_t> local_entry_;     // the same for the frame being planned
  std::vector<std::uint32_t> numbered_keys_;  // the colours local_entry_ numbers
};

}  // namespace image
