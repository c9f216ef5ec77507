#include "pc/clock.h"

#include <cerrno>
#include <ctime>

namespace pc {
namespace {

std::int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

RealClock::RealClock() : origin_ns_(monotonic_ns()) {}

Nanos RealClock::now() const {
  return monotonic_ns() - origin_ns_;
}

void RealClock::sleep_until(Nanos deadline) {
  // An absolute deadline: lateness of one wake-up does not add up over many frames.
  const std::int64_t host = origin_ns_ + deadline;
  timespec ts{static_cast<time_t>(host / 1'000'000'000), static_cast<long>(host % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

void VirtualClock::sleep_until(Nanos deadline) {
  Nanos current = now_.load(std::memory_order_acquire);
  while (current < deadline &&
         !now_.compare_exchange_weak(current, deadline, std::memory_order_acq_rel)) {
  }
}

}  // namespace pc
