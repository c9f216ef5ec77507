// A picture buffer the compositor reads from shared memory: XRGB8888 pixels in a memory file,
// and whether the compositor still holds it (from the attach until its release).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct wl_buffer;
struct wl_shm;

namespace host {

class ShmBuffer {
 public:
  // Width x height pixels; nullptr, with the reason in `why`, when the memory cannot be had.
  static std::unique_ptr<ShmBuffer> create(wl_shm* shm, int width, int height, std::string& why);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t* pixels() { return pixels_; }
  wl_buffer* buffer() const { return buffer_; }

  // The compositor may read it until it lets it go: it is not written meanwhile.
  bool busy() const { return busy_; }
  void attached() { busy_ = true; }

 private:
  ShmBuffer() = default;
  static void released(void* data, wl_buffer* buffer);

  int width_ = 0;
  int height_ = 0;
  std::size_t bytes_ = 0;
  std::uint32_t* pixels_ = nullptr;
  wl_buffer* buffer_ = nullptr;
  bool busy_ = false;
};

}  // namespace host
