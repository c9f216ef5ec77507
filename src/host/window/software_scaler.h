// The window's two scaling steps done on the CPU, for renderers without a GPU behind them: each
// emulated pixel repeated to a whole multiple, then a linear filter down to the picture's size.
// Almost every row of the result is a copy of the one above and the rest repeat each emulated
// pixel along a run, so this costs little more than writing the picture once, where a
// general-purpose software stretch filters every pixel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/window/window_scaling.h"
#include "pc/video_memory.h"

namespace host {

class SoftwareScaler {
 public:
  // `factors`: the whole multiples of the first step (prescale_factors).
  void resize(PixelSize picture, PixelSize factors);
  PixelSize picture() const { return picture_; }

  // Writes the picture as words of `colours` (0x00RRGGBB, or any format of three 8-bit channels
  // in the low bytes), `pitch` bytes a row.
  void scale(const pc::ScreenPixels& pixels, const std::array<std::uint32_t, 256>& colours,
             std::uint8_t* out, int pitch);

  // Where one output column or row takes its colour from: two emulated pixels, and the weight of
  // the second out of 256 (0 when both are the same pixel).
  struct Tap {
    int first = 0;
    int second = 0;
    std::uint32_t weight = 0;
  };
  static std::vector<Tap> taps(int output, int source, int factor);

 private:
  struct Span {
    int start;
    int length;
    Tap tap;
  };

  PixelSize picture_;
  std::vector<Tap> columns_;
  std::vector<Span> spans_;
  std::vector<Tap> rows_;
  std::vector<std::uint32_t> source_colours_ =
      std::vector<std::uint32_t>(pc::screen_bytes);  // every emulated pixel's colour
};

}  // namespace host
