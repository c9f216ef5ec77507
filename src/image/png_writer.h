// An indexed picture as an 8-bit paletted PNG: each pixel's value is its palette index, and the
// PNG palette is the VGA palette widened from 6 to 8 bits a channel, all 256 entries. The rows are
// compressed in the two ways that make these pictures smallest, and the smaller file is kept.
#pragma once

#include <string>

#include "image/picture_scaling.h"
#include "image/result.h"
#include "pc/vga_dac.h"

namespace image {

// Writes the PNG to `fd`, which stays open.
Result<> write_indexed_png(const IndexedImage& image, const pc::Palette& palette, int fd);

// The same as a file, written whole or not at all (output_file.h).
Result<> write_indexed_png_file(const IndexedImage& image, const pc::Palette& palette,
                                const std::string& path);

}  // namespace image
