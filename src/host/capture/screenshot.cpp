#include "host/capture/screenshot.h"

#include "host/capture/picture_scaling.h"
#include "host/capture/png_writer.h"

namespace host {

bool write_screenshot_png(const pc::Frame& frame, const std::string& path, int scale,
                          std::string& error) {
  if (scale < min_picture_scale || scale > max_picture_scale) {
    error = "scale " + std::to_string(scale) + " is not from " + std::to_string(min_picture_scale) +
            " to " + std::to_string(max_picture_scale);
    return false;
  }
  return write_indexed_png(scale_screen(frame.pixels, scale), frame.palette, path, error);
}

}  // namespace host
