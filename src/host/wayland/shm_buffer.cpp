#include "host/wayland/shm_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>

namespace host {

void ShmBuffer::released(void* data, wl_buffer*) {
  static_cast<ShmBuffer*>(data)->busy_ = false;
}

std::unique_ptr<ShmBuffer> ShmBuffer::create(wl_shm* shm, int width, int height, std::string& why) {
  std::unique_ptr<ShmBuffer> buffer(new ShmBuffer());
  buffer->width_ = width;
  buffer->height_ = height;
  buffer->bytes_ = static_cast<std::size_t>(width) * height * 4;
  const int fd = memfd_create("lavalamp-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(buffer->bytes_)) != 0) {
    why = std::string("no shared memory for the picture: ") + std::strerror(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  void* pixels = mmap(nullptr, buffer->bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    why = std::string("no shared memory for the picture: ") + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  // The compositor maps the file too; a file that cannot shrink cannot fault it.
  fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
  buffer->pixels_ = static_cast<std::uint32_t*>(pixels);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(buffer->bytes_));
  buffer->buffer_ =
      wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps the memory
  close(fd);
  static constexpr wl_buffer_listener listener{released};
  wl_buffer_add_listener(buffer->buffer_, &listener, buffer.get());
  return buffer;
}

ShmBuffer::~ShmBuffer() {
  if (buffer_) wl_buffer_destroy(buffer_);
  if (pixels_) munmap(pixels_, bytes_);
}

}  // namespace host
