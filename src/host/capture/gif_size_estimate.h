// How large a GIF will be, judged while it is written, so that a long run says early what it is
// making. Its first frame is whole and every later one holds only what changes, so the later
// frames written so far stand for the ones to come.
#pragma once

#include <cstdint>
#include <string>

namespace host {

inline constexpr std::int64_t large_gif_bytes = 100'000'000;

class GifSizeEstimate {
 public:
  explicit GifSizeEstimate(int frames) : frames_(frames) {}

  // After `written` frames, `bytes` bytes are written.
  void frame_written(int written, std::int64_t bytes);

  // The whole GIF's size in bytes as far as it can be judged.
  std::int64_t bytes() const;

  // ", about 3.7 GB" once the estimate passes large_gif_bytes; empty before.
  std::string told_if_large() const;

 private:
  int frames_ = 0;
  int written_ = 0;
  std::int64_t bytes_ = 0;
  std::int64_t first_frame_bytes_ = 0;  // with the file's header
};

}  // namespace host
