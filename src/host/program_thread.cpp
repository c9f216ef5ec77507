#include "host/program_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "host/resource_unavailable.h"
#include "sim/program.h"

namespace host {

ProgramThread::ProgramThread(pc::Machine& machine)
    : done_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (done_fd_ < 0) throw ResourceUnavailable("cannot create the program's end descriptor", errno);
  try {
    thread_ = std::thread([this, &machine] {
      exit_code_ = machine.run(&sim::program_image);
      finished_.store(true, std::memory_order_release);
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t n = ::write(done_fd_, &one, sizeof one);
    });
  } catch (const std::system_error& failure) {
    ::close(done_fd_);
    throw ResourceUnavailable("cannot start the program's thread", failure.code().value());
  }
}

ProgramThread::~ProgramThread() {
  if (thread_.joinable()) thread_.join();
  ::close(done_fd_);
}

int ProgramThread::join() {
  if (thread_.joinable()) thread_.join();
  return exit_code_;
}

}  // namespace host
