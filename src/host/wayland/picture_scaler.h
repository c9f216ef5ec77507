// The 320 x 200 picture drawn at a window's size by the client itself, for a compositor that
// cannot scale it (no wp_viewporter or no wl_subcompositor) or would smooth it: nearest
// neighbour into the window's 4:3 middle, the border's colour in the bars beside it. The same
// pixels as sway's renderer draws from the 320 x 200 buffer (rows of 4 and 5 at 960 rows).
#pragma once

#include <array>
#include <cstdint>

namespace host {

// `out` holds width x height pixels, row after row; `colours` are what the pixel values show.
void draw_scaled_picture(const std::uint8_t* pixels, const std::array<std::uint32_t, 256>& colours,
                         std::uint32_t border, std::uint32_t* out, int width, int height);

}  // namespace host
