// A frame as the page's canvas takes it: RGBA pixels through the frame's palette, and the rows
// that changed since the last one, which are all the page has to draw again.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/frame.h"

namespace host {

// The frame's pixels through its palette, as the bytes R, G, B, A of each pixel in turn.
void frame_to_rgba(const pc::Frame& frame, std::vector<std::uint32_t>& rgba);

// Screen rows [begin, end) of 320 pixels; empty when begin == end.
struct RowSpan {
  int begin = 0;
  int end = 0;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// The rows from the first to the last that differ between two frames of RGBA pixels; every row
// when `before` holds no frame.
RowSpan changed_rows(const std::vector<std::uint32_t>& before,
                     const std::vector<std::uint32_t>& after);

}  // namespace host
