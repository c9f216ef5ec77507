#include "host/mode_handshake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "host/resource_unavailable.h"

namespace host {

ModeHandshake::ModeHandshake() : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wake_fd_ < 0)
    throw ResourceUnavailable("cannot create the mode switch's event descriptor", errno);
}

ModeHandshake::~ModeHandshake() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void ModeHandshake::request(pc::VideoMode mode) {
  std::unique_lock lock(mutex_);
  if (closed_) return;
  request_ = mode;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
  done_.wait(lock, [this] { return !request_ || closed_; });
}

std::optional<pc::VideoMode> ModeHandshake::pending() {
  std::uint64_t count;
  [[maybe_unused]] const ssize_t n = ::read(wake_fd_, &count, sizeof count);
  std::lock_guard lock(mutex_);
  return request_;
}

void ModeHandshake::served() {
  {
    std::lock_guard lock(mutex_);
    request_.reset();
  }
  done_.notify_all();
}

void ModeHandshake::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    request_.reset();
  }
  done_.notify_all();
}

}  // namespace host
