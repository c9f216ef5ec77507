#include "host/window/window_scaling.h"

#include <algorithm>

namespace host {
namespace {

int ceil_div(int a, int b) {
  return (a + b - 1) / b;
}

// Whole multiples of `unit` reaching `length`, at least 1, at most what `limit` holds.
int factor_for(int length, int unit, int limit) {
  int factor = std::max(1, ceil_div(length, unit));
  if (limit > 0) factor = std::min(factor, std::max(1, limit / unit));
  return factor;
}

}  // namespace

PixelSize default_window_size(PixelSize desktop) {
  // k * unit <= 0.9 * desktop, in integers: 10 * k * unit <= 9 * desktop.
  const int across = 9 * desktop.width / (10 * picture_unit.width);
  const int down = 9 * desktop.height / (10 * picture_unit.height);
  const int multiple = std::max(1, std::min(across, down));
  return {multiple * picture_unit.width, multiple * picture_unit.height};
}

PixelRect letterbox(PixelSize output) {
  PixelRect r;
  if (output.width * 3 <= output.height * 4) {
    // Narrower than 4:3: full width, bars above and below.
    r.width = output.width;
    r.height = (output.width * 3 + 2) / 4;
  } else {
    r.height = output.height;
    r.width = (output.height * 4 + 1) / 3;
  }
  r.x = (output.width - r.width) / 2;
  r.y = (output.height - r.height) / 2;
  return r;
}

PixelSize prescale_factors(PixelSize picture, PixelSize max_texture) {
  return {factor_for(picture.width, emulated_screen.width, max_texture.width),
          factor_for(picture.height, emulated_screen.height, max_texture.height)};
}

}  // namespace host
