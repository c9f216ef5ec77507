#include "host/wayland/picture_scaler.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/window/window_scaling.h"

namespace host {

void draw_scaled_picture(const std::uint8_t* pixels, const std::array<std::uint32_t, 256>& colours,
                         std::uint32_t border, std::uint32_t* out, int width, int height) {
  const PixelRect picture = letterbox({width, height});
  const auto row_of = [&](int y) { return out + static_cast<std::size_t>(y) * width; };
  for (int y = 0; y < picture.y; ++y) std::fill_n(row_of(y), width, border);
  for (int y = picture.y + picture.height; y < height; ++y) std::fill_n(row_of(y), width, border);

  // The emulated column under each screen column, the centre of the screen pixel decides.
  std::vector<int> column(picture.width);
  for (int x = 0; x < picture.width; ++x)
    column[x] = (2 * x + 1) * emulated_screen.width / (2 * picture.width);
  int drawn_row = -1;  // the emulated row the screen row above shows
  for (int y = 0; y < picture.height; ++y) {
    std::uint32_t* row = row_of(picture.y + y);
    const int source = (2 * y + 1) * emulated_screen.height / (2 * picture.height);
    if (source == drawn_row) {
      std::memcpy(row, row - width, sizeof(std::uint32_t) * width);
      continue;
    }
    drawn_row = source;
    std::fill_n(row, picture.x, border);
    const std::uint8_t* from = pixels + static_cast<std::size_t>(source) * emulated_screen.width;
    std::uint32_t* to = row + picture.x;
    for (int x = 0; x < picture.width; ++x) to[x] = colours[from[column[x]]];
    std::fill(to + picture.width, row + width, border);
  }
}

}  // namespace host
