#include "image/descriptor_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace image {
namespace {

constexpr std::size_t gathered_bytes = 1 << 16;

}  // namespace

DescriptorWriter::DescriptorWriter(int fd) : fd_(fd) {
  gathered_.reserve(gathered_bytes);
}

bool DescriptorWriter::write(const void* bytes, std::size_t size) {
  if (failed()) return false;
  const auto* from = static_cast<const std::uint8_t*>(bytes);
  size_ += static_cast<std::int64_t>(size);
  if (gathered_.size() + size > gathered_bytes) {
    if (!flush()) return false;
    if (size >= gathered_bytes) return write_through(from, size);
  }
  gathered_.insert(gathered_.end(), from, from + size);
  return true;
}

bool DescriptorWriter::flush() {
  if (failed()) return false;
  const bool ok = write_through(gathered_.data(), gathered_.size());
  gathered_.clear();
  return ok;
}

std::string DescriptorWriter::failure() const {
  return failed() ? std::strerror(error_number_) : "";
}

bool DescriptorWriter::write_through(const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error_number_ = written < 0 ? errno : EIO;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace image
