#include "host/terminal/kitty_picture.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "host/terminal/kitty_graphics_command.h"
#include "host/terminal/terminal_query.h"

namespace host {
namespace {

constexpr int width = pc::screen_width;
constexpr int height = pc::screen_height;
constexpr std::size_t row_bytes = std::size_t{width} * 3;
// The id of the shared-memory query, apart from the graphics query's.
constexpr std::uint32_t query_id = 32;
// zlib's own default: the pixels go in the command where the terminal is across a link, whose
// bytes cost more than the time. For the lamp's turns it sends half what the fastest level does
// (19 KB a retrace against 36 KB), at 3.4 ms against 1.1 ms a retrace
// (bench/terminal_benchmark.cpp).
constexpr int compression_level = Z_DEFAULT_COMPRESSION;

std::string number(int value) {
  return std::to_string(value);
}

}  // namespace

KittyTransport KittyPicture::ask_transport(int input_fd,
                                           const std::function<void(std::string_view)>& write,
                                           std::string& keys) {
  const std::string name = shared_memory_.hand_over(std::string_view("\0\0\0", 3));
  if (name.empty()) return KittyTransport::compressed;
  std::string question = "\x1b_Gi=" + std::to_string(query_id) + ",a=q,s=1,v=1,f=24,t=s;";
  append_base64(name, question);
  question += "\x1b\\\x1b[c";
  const TerminalReplies replies = ask_terminal(input_fd, question, write, keys);
  // Read or not, the object is of no further use.
  shared_memory_.discard();
  return replies.kitty_graphics ? KittyTransport::shared_memory : KittyTransport::compressed;
}

void KittyPicture::resize(int columns, int rows, int cell_width_px, int cell_height_px) {
  CellShape shape;
  if (cell_width_px > 0 && cell_height_px > 0)
    shape.height_per_width = static_cast<double>(cell_height_px) / cell_width_px;
  layout_ = fit_picture(columns, rows, shape);
  placed_ = false;
}

void KittyPicture::forget() {
  placed_ = false;
  shared_memory_.discard();
}

bool KittyPicture::payload(int x, int y, int rect_width, int rect_height, std::string& control,
                           std::string& data) {
  scratch_.resize(std::size_t(rect_width) * rect_height * 3);
  for (int row = 0; row < rect_height; ++row) {
    std::memcpy(&scratch_[std::size_t(row) * rect_width * 3],
                &rgb_[std::size_t(y + row) * row_bytes + std::size_t(x) * 3],
                std::size_t(rect_width) * 3);
  }
  if (transport_ == KittyTransport::shared_memory) {
    if (!shared_memory_.taken()) return false;  // the terminal is behind: this one is skipped
    data = shared_memory_.hand_over(scratch_);
    if (!data.empty()) {
      control += ",t=s";
      return true;
    }
    // No room for an object now: this one goes in the command.
  }
  uLongf size = compressBound(static_cast<uLong>(scratch_.size()));
  data.resize(size);
  if (compress2(reinterpret_cast<Bytef*>(data.data()), &size,
                reinterpret_cast<const Bytef*>(scratch_.data()),
                static_cast<uLong>(scratch_.size()), compression_level) != Z_OK)
    return false;
  data.resize(size);
  control += ",o=z";
  return true;
}

bool KittyPicture::update(const pc::Frame& frame, std::string& out) {
  if (layout_.too_small) return false;
  if (placed_ && frame.pixels_generation != ~std::uint64_t{0} &&
      frame.pixels_generation == sent_generation_ && frame.colours == sent_colours_)
    return false;
  rgb_.resize(row_bytes * height);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const pc::Rgb8& c = frame.colours[frame.pixels[i]];
    rgb_[3 * i] = c.red;
    rgb_[3 * i + 1] = c.green;
    rgb_[3 * i + 2] = c.blue;
  }
  std::string control, data;
  // The whole image sent and placed on its cells (placement 1: a second one replaces the first).
  const auto place_whole = [&](std::string_view before) {
    control = "a=T,i=" + std::to_string(kitty_image_id) + ",p=1,q=2,C=1,f=24,s=" + number(width) +
              ",v=" + number(height) + ",c=" + number(layout_.columns) +
              ",r=" + number(layout_.rows);
    if (!payload(0, 0, width, height, control, data)) return false;
    out += before;
    out += "\x1b[" + number(layout_.top + 1) + ";" + number(layout_.left + 1) + "H";
    append_kitty_command(control, data, out);
    return true;
  };
  if (!placed_) {
    if (!place_whole("\x1b[0m\x1b[2J")) return false;
    placed_ = true;
  } else if (transport_ == KittyTransport::compressed) {
    // kitty (0.26) shows no change written into an image's frame with the pixels in the command
    // itself, only with them in shared memory: here the whole image goes again, replacing the
    // last. The lamp's turns change nearly every pixel, so the changed rectangle would be
    // nearly as large.
    if (std::memcmp(rgb_.data(), sent_.data(), rgb_.size()) != 0 && !place_whole("")) return false;
  } else {
    // The rectangle around every pixel whose colour changed.
    int top = height, bottom = -1, left = width, right = -1;
    sent_.resize(rgb_.size());
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* now = &rgb_[std::size_t(y) * row_bytes];
      const std::uint8_t* was = &sent_[std::size_t(y) * row_bytes];
      if (std::memcmp(now, was, row_bytes) == 0) continue;
      top = std::min(top, y);
      bottom = y;
      int x = 0;
      while (x < left && std::memcmp(now + 3 * x, was + 3 * x, 3) == 0) ++x;
      left = std::min(left, x);
      x = width - 1;
      while (x > right && std::memcmp(now + 3 * x, was + 3 * x, 3) == 0) --x;
      right = std::max(right, x);
    }
    if (bottom >= 0) {
      control = "a=f,i=" + std::to_string(kitty_image_id) + ",r=1,q=2,X=1,f=24,x=" + number(left) +
                ",y=" + number(top) + ",s=" + number(right - left + 1) +
                ",v=" + number(bottom - top + 1);
      if (!payload(left, top, right - left + 1, bottom - top + 1, control, data)) return false;
      append_kitty_command(control, data, out);
    }
  }
  sent_.swap(rgb_);
  sent_generation_ = frame.pixels_generation;
  sent_colours_ = frame.colours;
  return !control.empty();
}

std::string KittyPicture::removal() const {
  // A transfer in pieces cut short (the end drops what the terminal has not taken) takes the next
  // command for its next piece: ST and an empty last piece end it first. kitty takes them for an
  // answerless no-op when no transfer was under way.
  return "\x1b\\\x1b_Gm=0,q=2\x1b\\\x1b_Ga=d,d=I,i=" + std::to_string(kitty_image_id) +
         ",q=2\x1b\\";
}

}  // namespace host
