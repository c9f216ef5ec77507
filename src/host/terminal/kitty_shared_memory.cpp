#include "host/terminal/kitty_shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

KittySharedMemory::KittySharedMemory() : prefix_("/lavalamp-" + std::to_string(::getpid()) + "-") {}

bool KittySharedMemory::taken() const {
  if (name_.empty()) return true;
  const int fd = shm_open(name_.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  return errno == ENOENT;
}

std::string KittySharedMemory::hand_over(std::string_view bytes) {
  if (!taken()) return {};
  name_.clear();
  // A name of its own each time: a command still on its way from before a stop never reads
  // the pixels meant for a later one.
  const std::string name = prefix_ + std::to_string(++count_);
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  // The room reserved first: a store into a mapping the full /dev/shm has no page for would be
  // a SIGBUS.
  bool written = bytes.empty() || ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size())) == 0;
  if (written && !bytes.empty()) {
    void* map = ::mmap(nullptr, bytes.size(), PROT_WRITE, MAP_SHARED, fd, 0);
    written = map != MAP_FAILED;
    if (written) {
      std::memcpy(map, bytes.data(), bytes.size());
      ::munmap(map, bytes.size());
    }
  }
  ::close(fd);
  if (!written) {
    shm_unlink(name.c_str());
    return {};
  }
  name_ = name;
  return name_;
}

void KittySharedMemory::discard() {
  if (name_.empty()) return;
  shm_unlink(name_.c_str());
  name_.clear();
}

}  // namespace host
