#include "image/picture_scaling.h"

#include <algorithm>

namespace image {

int scaled_width(int scale) {
  return pc::screen_width * scale;
}

int scaled_height(int scale) {
  return pc::screen_height * 6 * scale / 5;
}

// Output row r lies r / (1.2 S) source rows down: floor(5 r / 6 S).
int source_row(int row, int scale) {
  return row * 5 / (6 * scale);
}

IndexedImage unscaled_screen(const pc::ScreenPixels& screen) {
  return {pc::screen_width, pc::screen_height, {screen.begin(), screen.end()}};
}

IndexedImage scale_screen(const pc::ScreenPixels& screen, int scale) {
  IndexedImage image;
  image.width = scaled_width(scale);
  image.height = scaled_height(scale);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);

  std::vector<std::uint8_t> wide_row(static_cast<std::size_t>(image.width));
  int widened = -1;  // the source row wide_row holds
  for (int row = 0; row < image.height; ++row) {
    const int source = source_row(row, scale);
    if (source != widened) {
      const std::uint8_t* from = screen.data() + std::size_t{pc::screen_width} * source;
      for (int x = 0; x < pc::screen_width; ++x) {
        std::fill_n(wide_row.begin() + x * scale, scale, from[x]);
      }
      widened = source;
    }
    std::copy(wide_row.begin(), wide_row.end(),
              image.pixels.begin() + static_cast<std::ptrdiff_t>(row) * image.width);
  }
  return image;
}

}  // namespace image
