#include "pc/video_memory.h"

namespace pc {

void VideoMemory::fill(std::uint8_t value) {
  for (auto& byte : bytes_) byte.store(value, std::memory_order_relaxed);
  generation_.store(generation_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void VideoMemory::copy_screen(ScreenPixels& out) const {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = bytes_[i].load(std::memory_order_relaxed);
}

}  // namespace pc
