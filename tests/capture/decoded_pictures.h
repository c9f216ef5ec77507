// PNG and GIF files read back with libpng and giflib, as any viewer would read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_capture {

struct Rgb8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

struct DecodedPng {
  bool read = false;
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  int colour_type = -1;  // PNG_COLOR_TYPE_*
  std::vector<Rgb8> palette;
  std::vector<std::uint8_t> pixels;  // the stored samples, row after row
};

DecodedPng read_png(const std::string& path);

struct DecodedGifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<Rgb8> local_colours;  // empty without a local table
  int delay = -1;                   // hundredths; -1 without a graphics control block
  std::vector<std::uint8_t> pixels;
};

struct DecodedGif {
  bool read = false;
  int width = 0;
  int height = 0;
  int loop_count = -1;  // from the NETSCAPE2.0 block; 0 is forever, -1 without one
  std::vector<DecodedGifFrame> frames;
};

DecodedGif read_gif(const std::string& path);

}  // namespace testing_capture
