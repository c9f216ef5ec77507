// The emulated screen as a sixel image, for terminals that draw them (DA1 attribute 4: xterm as a
// VT340, mlterm, foot, WezTerm): the 320 x 200 picture scaled to the largest 4:3 in whole pixels
// that fits the terminal's text area, centred on the cells.
//
// The encoding is kept small: a colour register only for each colour the picture shows (entries of
// one colour share one), given once as the DAC's colour in whole percents; each six-row band drawn
// colour by colour, only the colours it shows and each only as far as it reaches, a colour's pass
// also painting pixels a later pass paints again where that makes its runs longer, passes or pieces
// of them side by side along a line, runs of one sixel as a repeat; of two ways to lay out its
// passes, each band takes the shorter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

struct SixelLayout {
  int width_px = 0;  // 4:3, whole pixels; 0 when nothing fits
  int height_px = 0;
  int left_column = 0;  // the cell its top left corner stands on, 0-based
  int top_row = 0;
};

// The largest 4:3 picture within `width_px` x `height_px` pixels and `max_side` on either side
// (xterm shows no sixel image over 1000 x 1000), off the last row of cells (an image that reaches
// it scrolls the screen), placed on the cell nearest to centring it.
SixelLayout fit_sixel_picture(int columns, int rows, int cell_width_px, int cell_height_px,
                              int max_width_px, int max_height_px);

// Appends the sixel image of the frame at the layout's size: DCS, raster attributes, registers,
// bands, ST. A terminal with fewer colour registers than the picture has colours (xterm as a
// VT340 has 16) gets the colours in coarser percents, as few as its registers hold.
void encode_sixel(const pc::Frame& frame, const SixelLayout& layout, std::string& out,
                  int colour_registers = 256);

}  // namespace host
