// Bytes for a file descriptor, gathered into large writes. The first failure is kept, with its
// errno, and every write after it is refused, so an encoder can go on calling and ask once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace image {

class DescriptorWriter {
 public:
  explicit DescriptorWriter(int fd);
  DescriptorWriter(const DescriptorWriter&) = delete;
  DescriptorWriter& operator=(const DescriptorWriter&) = delete;

  bool write(const void* bytes, std::size_t size);
  // Writes out what is gathered; false if this or any earlier write failed.
  bool flush();

  bool failed() const { return error_number_ != 0; }
  // Why the first write failed, as strerror says it.
  std::string failure() const;
  // The bytes accepted so far.
  std::int64_t size() const { return size_; }

 private:
  bool write_through(const std::uint8_t* bytes, std::size_t size);

  int fd_ = -1;
  std::vector<std::uint8_t> gathered_;
  std::int64_t size_ = 0;
  int error_number_ = 0;
};

}  // namespace image
