#include "host/window/screenshot_saver.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The first pixel value of a saved screenshot.
int first_pixel(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
  image.format = PNG_FORMAT_GRAY;
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
  png_image_free(&image);
  return static_cast<unsigned char>(pixels[0]);
}

// Presses in quick succession: each is saved, whole, under the next number in the order pressed,
// and finish() returns only when all are.
TEST(ScreenshotSaver, SavesEveryFrameAskedForInTurn) {
  char folder[] = "/tmp/lavalamp-screenshots-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::filesystem::path before = std::filesystem::current_path();
  ASSERT_EQ(chdir(folder), 0);
  {
    host::ScreenshotSaver saver;
    pc::Frame frame;
    frame.mode = pc::VideoMode::graphics_320x200;
    for (int i = 0; i < 4; ++i) {
      frame.pixels.fill(static_cast<std::uint8_t>(i));
      // A grey of 21 i in the DAC's 6 bits: 85 i in 8 (21 x 255 / 63 = 85).
      const auto grey = static_cast<std::uint8_t>(21 * i);
      frame.palette[i] = {grey, grey, grey};
      frame.colours[i] = {static_cast<std::uint8_t>(85 * i), static_cast<std::uint8_t>(85 * i),
                          static_cast<std::uint8_t>(85 * i)};
      saver.save(frame);
    }
    saver.finish();
    for (int i = 0; i < 4; ++i) {
      const std::string name = "lavalamp-000" + std::to_string(i + 1) + ".png";
      EXPECT_EQ(first_pixel(name), 85 * i) << name;
    }
  }
  ASSERT_EQ(chdir(before.c_str()), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
