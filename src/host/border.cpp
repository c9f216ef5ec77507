#include "host/border.h"

#include <cstdlib>
#include <cstring>

namespace host {

std::optional<Border> border_from_environment() {
  const char* value = std::getenv("LAVALAMP_BORDER");
  if (!value || !*value || std::strcmp(value, "black") == 0) return Border::black;
  if (std::strcmp(value, "overscan") == 0) return Border::overscan;
  return std::nullopt;
}

pc::Rgb8 border_colour(const pc::Frame& frame, Border border) {
  if (border == Border::black || frame.mode != pc::VideoMode::graphics_320x200) return {};
  return frame.colours[frame.overscan];
}

}  // namespace host
