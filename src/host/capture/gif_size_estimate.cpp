#include "host/capture/gif_size_estimate.h"

#include <cstdio>

namespace host {

void GifSizeEstimate::frame_written(int written, std::int64_t bytes) {
  if (written == 1) first_frame_bytes_ = bytes;
  written_ = written;
  bytes_ = bytes;
}

std::int64_t GifSizeEstimate::bytes() const {
  if (written_ < 2 || frames_ <= written_) return bytes_;
  const double later_frame = static_cast<double>(bytes_ - first_frame_bytes_) / (written_ - 1);
  return first_frame_bytes_ + static_cast<std::int64_t>(later_frame * (frames_ - 1));
}

std::string GifSizeEstimate::told_if_large() const {
  const std::int64_t size = bytes();
  if (size <= large_gif_bytes) return {};
  char text[48];
  if (size < 1'000'000'000) {
    std::snprintf(text, sizeof text, ", about %lld MB", static_cast<long long>(size / 1'000'000));
  } else {
    std::snprintf(text, sizeof text, ", about %.1f GB", static_cast<double>(size) / 1e9);
  }
  return text;
}

}  // namespace host
