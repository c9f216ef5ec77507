// Where the 320 x 200 picture goes in a window: the arithmetic alone, so that it can be checked
// without a display.
//
// Mode 13h's pixels are not square: a 4:3 monitor shows 320 x 200 pixels, each 1.2 times as tall
// as wide. The picture therefore always fills a 4:3 rectangle, centred in the window with black
// bars on the sides that are too long.
#pragma once

namespace host {

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The picture as stored, and its smallest size on screen with square host pixels.
inline constexpr PixelSize emulated_screen{320, 200};
inline constexpr PixelSize picture_unit{320, 240};

// The window's size on opening: the largest whole multiple of 320 x 240 that fits within 90% of
// the desktop in both directions; 320 x 240 on a desktop smaller than that.
PixelSize default_window_size(PixelSize desktop);

// The largest 4:3 rectangle in an output of this size, centred.
PixelRect letterbox(PixelSize output);

// How many times, across and down, the picture is copied pixel for pixel before the last, smooth
// step to `picture` (the letterboxed rectangle). The smallest whole multiples that reach it, so
// the smooth step only ever shrinks, by less than one emulated pixel: every edge between emulated
// pixels stays sharp to within one screen pixel. None beyond `max_texture` (0: no limit).
PixelSize prescale_factors(PixelSize picture, PixelSize max_texture);

}  // namespace host
