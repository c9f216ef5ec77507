// A screenshot of one emulated frame, for front ends: the screen at a whole scale (S times wide,
// 1.2 S times tall; scale 5 gives 1600 x 1200) as an 8-bit paletted PNG.
#pragma once

#include <string>

#include "image/result.h"
#include "pc/machine.h"

namespace image {

// Scale in min_picture_scale..max_picture_scale (picture_scaling.h). The file is written whole or
// not at all (output_file.h).
Result<> write_screenshot_png(const pc::Frame& frame, const std::string& path, int scale);

// Saves the frame as lavalamp-NNNN.png in `folder`, under the first number from 0001 that no file
// has yet; the file is claimed with an exclusive create, so two savers never share a name. Gives
// the name used.
Result<std::string> save_numbered_screenshot(const pc::Frame& frame, const std::string& folder,
                                             int scale);

}  // namespace image
