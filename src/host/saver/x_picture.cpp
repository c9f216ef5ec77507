#include "host/saver/x_picture.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>

#include "host/saver/x_errors.h"

namespace host {
namespace {

std::uint32_t rgb_of(pc::Rgb8 c) {
  return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

// An 8-bit intensity placed in a visual's mask, however many bits it has.
unsigned long in_mask(std::uint32_t value8, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const unsigned long value = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
  return (value << shift) & mask;
}

constexpr int native_byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

}  // namespace

XPicture::XPicture(Display* display, Window window, Visual* visual, int depth, Border border)
    : display_(display),
      window_(window),
      visual_(visual),
      depth_(depth),
      border_(border),
      gc_(XCreateGC(display, window, 0, nullptr)) {
  XSetGraphicsExposures(display_, gc_, False);
  shm_available_ = XShmQueryExtension(display_);
}

XPicture::~XPicture() {
  free_image();
  XFreeGC(display_, gc_);
}

void XPicture::free_image() {
  if (!image_) return;
  if (image_in_shm_) {
    XShmDetach(display_, &shm_);
    XSync(display_, False);
    XDestroyImage(image_);  // frees the structure; the data is the segment's
    shmdt(shm_.shmaddr);
  } else {
    XDestroyImage(image_);
  }
  image_ = nullptr;
  image_in_shm_ = false;
}

bool XPicture::make_image(PixelSize size) {
  free_image();
  if (shm_available_) {
    image_ = XShmCreateImage(display_, visual_, depth_, ZPixmap, nullptr, &shm_, size.width,
                             size.height);
    if (image_) {
      shm_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * image_->height,
                          IPC_CREAT | 0600);
      void* address = shm_.shmid >= 0 ? shmat(shm_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
      if (address != reinterpret_cast<void*>(-1)) {
        shm_.shmaddr = image_->data = static_cast<char*>(address);
        shm_.readOnly = True;
        XShmAttach(display_, &shm_);
        // A server on another machine cannot reach the segment: then the image goes by request.
        image_in_shm_ = !x_request_failed(display_);
        if (!image_in_shm_) shmdt(address);
      }
      // Marked for removal at once: it goes with the last process that detaches it, however this
      // one ends.
      if (shm_.shmid >= 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
      if (!image_in_shm_) {
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
        shm_available_ = false;
      }
    }
  }
  if (!image_) {
    image_ = XCreateImage(display_, visual_, depth_, ZPixmap, 0, nullptr, size.width, size.height,
                          32, 0);
    if (!image_) return false;
    image_->data =
        static_cast<char*>(std::malloc(std::size_t(image_->bytes_per_line) * size.height));
    if (!image_->data) {
      XDestroyImage(image_);
      image_ = nullptr;
      return false;
    }
  }
  direct_ = image_->bits_per_pixel == 32 && image_->red_mask == 0xFF0000 &&
            image_->green_mask == 0x00FF00 && image_->blue_mask == 0x0000FF &&
            image_->byte_order == native_byte_order;
  if (!direct_) scaled_.assign(std::size_t(size.width) * size.height, 0);
  return true;
}

unsigned long XPicture::pixel_of(std::uint32_t rgb) const {
  return in_mask(rgb >> 16 & 0xFF, visual_->red_mask) |
         in_mask(rgb >> 8 & 0xFF, visual_->green_mask) | in_mask(rgb & 0xFF, visual_->blue_mask);
}

void XPicture::convert_into_image() {
  for (int y = 0; y < picture_.height; ++y) {
    const std::uint32_t* row = scaled_.data() + std::size_t(y) * picture_.width;
    for (int x = 0; x < picture_.width; ++x) XPutPixel(image_, x, y, pixel_of(row[x]));
  }
}

void XPicture::fill_bars(PixelSize output, PixelRect p, unsigned long pixel) {
  XSetForeground(display_, gc_, pixel);
  XRectangle bars[4] = {
      {0, 0, static_cast<unsigned short>(output.width), static_cast<unsigned short>(p.y)},
      {0, static_cast<short>(p.y + p.height), static_cast<unsigned short>(output.width),
       static_cast<unsigned short>(output.height - p.y - p.height)},
      {0, static_cast<short>(p.y), static_cast<unsigned short>(p.x),
       static_cast<unsigned short>(p.height)},
      {static_cast<short>(p.x + p.width), static_cast<short>(p.y),
       static_cast<unsigned short>(output.width - p.x - p.width),
       static_cast<unsigned short>(p.height)}};
  XRectangle kept[4];
  int count = 0;
  for (const XRectangle& bar : bars) {
    if (bar.width > 0 && bar.height > 0) kept[count++] = bar;
  }
  if (count) XFillRectangles(display_, window_, gc_, kept, count);
}

void XPicture::draw(const pc::Frame& frame, PixelSize output, bool whole) {
  const PixelRect picture = letterbox(output);
  if (picture.width <= 0 || picture.height <= 0) return;
  if (!image_ || picture.width != picture_.width || picture.height != picture_.height) {
    picture_ = picture;
    if (!make_image({picture.width, picture.height})) return;
    scaler_.resize({picture.width, picture.height},
                   prescale_factors({picture.width, picture.height}, {}));
    whole = true;
  }
  picture_ = picture;

  const unsigned long bar_pixel = pixel_of(rgb_of(border_colour(frame, border_)));
  if (whole || bar_pixel_ != bar_pixel) {
    fill_bars(output, picture, bar_pixel);
    bar_pixel_ = bar_pixel;
  }

  if (frame.mode == pc::VideoMode::graphics_320x200) {
    for (int i = 0; i < 256; ++i) colours_[i] = rgb_of(frame.colours[i]);
  } else {
    colours_.fill(0);
  }
  if (direct_) {
    scaler_.scale(frame.pixels, colours_, reinterpret_cast<std::uint8_t*>(image_->data),
                  image_->bytes_per_line);
  } else {
    scaler_.scale(frame.pixels, colours_, reinterpret_cast<std::uint8_t*>(scaled_.data()),
                  picture.width * 4);
    convert_into_image();
  }
  if (image_in_shm_) {
    XShmPutImage(display_, window_, gc_, image_, 0, 0, picture.x, picture.y, picture.width,
                 picture.height, False);
  } else {
    XPutImage(display_, window_, gc_, image_, 0, 0, picture.x, picture.y, picture.width,
              picture.height);
  }
}

void XPicture::label(const char* text, int length) {
  XSetForeground(display_, gc_, pixel_of(0xFFFFFF));
  XSetBackground(display_, gc_, pixel_of(0));
  XDrawImageString(display_, window_, gc_, picture_.x + 8, picture_.y + 20, text, length);
}

}  // namespace host
