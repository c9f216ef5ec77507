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

// The filter type of each row (0 none, 1 Sub, 2 Up, 3 Average, 4 Paeth), read from the file's
// chunks and inflated IDAT data; empty when the file is no PNG of 8-bit samples.
std::vector<int> png_row_filters(const std::string& path);

struct DecodedGifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<Rgb8> local_colours;  // empty without a local table
  int delay = -1;                   // hundredths; -1 without a graphics control block
  int disposal = 0;                 // DISPOSE_*
  int transparent = -1;             // the transparent entry; -1: none
  std::vector<std::uint8_t> pixels;
};

struct DecodedGif {
  bool read = false;
  int width = 0;
  int height = 0;
  int background = 0;
  int loop_count = -1;               // from the NETSCAPE2.0 block; 0 is forever, -1 without one
  std::vector<Rgb8> global_colours;  // empty without a global table
  std::vector<DecodedGifFrame> frames;
};

DecodedGif read_gif(const std::string& path);

// A picture as a viewer shows it: a colour a pixel, row after row.
struct ShownPicture {
  bool drawn = true;  // false: a frame reached outside the screen or past its colour table
  std::vector<Rgb8> pixels;
};

// The screen after each frame, as a viewer composes it: each frame drawn over what the frame
// before left, its transparent pixels leaving that as it was, and then disposed of as it says.
// A pixel no frame has drawn yet shows as {0, 0, 0}, the transparent canvas.
std::vector<ShownPicture> shown_frames(const DecodedGif& gif);

}  // namespace testing_capture
