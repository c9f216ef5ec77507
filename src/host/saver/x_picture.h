// The emulated screen drawn on an X window with plain Xlib, on the CPU: the window's software
// scaler writes the letterboxed picture into an image of its size, shared with the X server
// through MIT-SHM where it can be (else sent in the request), and only the bars around it are
// filled. No GPU, no toolkit: a screen saver's window belongs to another client, and this draws
// on it without taking anything else of it.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/border.h"
#include "host/window/software_scaler.h"
#include "host/window/window_scaling.h"
#include "pc/frame.h"

namespace host {

class XPicture {
 public:
  // For a window of this visual and depth.
  XPicture(Display* display, Window window, Visual* visual, int depth, Border border);
  ~XPicture();
  XPicture(const XPicture&) = delete;
  XPicture& operator=(const XPicture&) = delete;

  // Draws the frame letterboxed in a window of size `output`: the bars too when `whole` (after
  // an exposure or a resize) or when their colour changed, else the picture alone.
  void draw(const pc::Frame& frame, PixelSize output, bool whole);
  // The window shows its own background again: the bars are filled anew at the next draw.
  void forget_bars() { bar_pixel_.reset(); }
  // A line of text in the picture's top left corner (the rotation's rate).
  void label(const char* text, int length);

 private:
  bool make_image(PixelSize size);
  void free_image();
  unsigned long pixel_of(std::uint32_t rgb) const;
  void fill_bars(PixelSize output, PixelRect picture, unsigned long pixel);
  void convert_into_image();

  Display* display_;
  Window window_;
  Visual* visual_;
  int depth_;
  Border border_;
  GC gc_;
  bool shm_available_ = false;

  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool image_in_shm_ = false;
  // The image takes the scaler's 0x00RRGGBB words as they are; else they go through `scaled_`.
  bool direct_ = false;
  std::vector<std::uint32_t> scaled_;

  SoftwareScaler scaler_;
  std::array<std::uint32_t, 256> colours_{};
  PixelRect picture_{};
  std::optional<unsigned long> bar_pixel_;  // the colour the bars were last filled with
};

}  // namespace host
