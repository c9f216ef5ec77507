#include "host/border.h"

#include <cstdlib>
#include <cstring>

namespace host {

Border border_from_environment() {
  const char* value = std::getenv("LAVALAMP_BORDER");
  return value && std::strcmp(value, "overscan") == 0 ? Border::overscan : Border::black;
}

pc::Rgb8 border_colour(const pc::Frame& frame, Border border) {
  if (border == Border::black || frame.mode != pc::VideoMode::graphics_320x200) return {};
  return frame.colours[frame.overscan];
}

}  // namespace host
