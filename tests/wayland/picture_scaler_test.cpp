// The picture the window scales itself: each screen pixel shows the emulated pixel under its
// centre, the bars show the border, at window sizes of each shape.
#include "host/wayland/picture_scaler.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/window/window_scaling.h"

namespace host {
namespace {

struct Size {
  int width;
  int height;
};

TEST(PictureScaler, EachScreenPixelShowsTheEmulatedPixelUnderItsCentre) {
  // Pixel values from their place, and colours that tell every value apart from the border.
  std::vector<std::uint8_t> pixels(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = static_cast<std::uint8_t>(x * 7 + y * 13);
  std::array<std::uint32_t, 256> colours{};
  for (int i = 0; i < 256; ++i) colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i) << 8;
  const std::uint32_t border = 0xFF123456;

  const Size sizes[] = {{320, 240}, {640, 480}, {1280, 960}, {1920, 1080}, {800, 1000}, {333, 251}};
  for (const Size size : sizes) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(size.width) * size.height, 0);
    draw_scaled_picture(pixels.data(), colours, border, out.data(), size.width, size.height);
    const PixelRect picture = letterbox({size.width, size.height});
    int wrong = 0;
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        std::uint32_t expected = border;
        const int px = x - picture.x;
        const int py = y - picture.y;
        if (px >= 0 && px < picture.width && py >= 0 && py < picture.height) {
          // The centre of screen pixel px, (px + 0.5) / width of the picture, in emulated pixels.
          const int ex = (2 * px + 1) * 320 / (2 * picture.width);
          const int ey = (2 * py + 1) * 200 / (2 * picture.height);
          expected = colours[pixels[ey * 320 + ex]];
        }
        if (out[static_cast<std::size_t>(y) * size.width + x] != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << size.width << " x " << size.height;
  }
}

TEST(PictureScaler, At960RowsEachEmulatedRowIsFourOrFiveTall) {
  std::vector<std::uint8_t> pixels(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = static_cast<std::uint8_t>(y);
  std::array<std::uint32_t, 256> colours{};
  for (int i = 0; i < 256; ++i) colours[i] = static_cast<std::uint32_t>(i);
  std::vector<std::uint32_t> out(1280 * 960);
  draw_scaled_picture(pixels.data(), colours, 0xFFFFFFFF, out.data(), 1280, 960);
  std::vector<int> rows(200, 0);
  for (int y = 0; y < 960; ++y) ++rows[out[static_cast<std::size_t>(y) * 1280 + 640]];
  for (int y = 0; y < 200; ++y) EXPECT_TRUE(rows[y] == 4 || rows[y] == 5) << y << ": " << rows[y];
}

}  // namespace
}  // namespace host
