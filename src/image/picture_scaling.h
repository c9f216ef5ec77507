// The emulated screen enlarged for a picture file with square pixels.
//
// Mode 13h's pixels are 1.2 times as tall as wide on a 4:3 monitor, so a picture at scale S is
// S times as wide (320 S columns) and 1.2 S times as tall (240 S rows): each source column is
// repeated S times, and the 200 source rows are spread over the 240 S output rows by repeating
// each one floor or ceil of 1.2 S times, evenly down the picture. Scale 5 repeats every row 6
// times and gives 1600 x 1200.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/video_memory.h"

namespace image {

inline constexpr int min_picture_scale = 1;
inline constexpr int max_picture_scale = 10;

// Palette indices, one byte a pixel, row after row.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

int scaled_width(int scale);
int scaled_height(int scale);

// The source row that output row `row` shows at this scale.
int source_row(int row, int scale);

// The screen as stored: 320 x 200, one pixel a byte of video memory.
IndexedImage unscaled_screen(const pc::ScreenPixels& screen);

// Scale in min_picture_scale..max_picture_scale.
IndexedImage scale_screen(const pc::ScreenPixels& screen, int scale);

}  // namespace image
