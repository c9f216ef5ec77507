// The emulated PC's sense of time. A real clock follows the host's monotonic time, for a display;
// a virtual clock moves only when told to, so tests and the capture tool run frames in no time.
#pragma once

#include <atomic>
#include <cstdint>

namespace pc {

// Nanoseconds since the emulated PC was switched on.
using Nanos = std::int64_t;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Nanos now() const = 0;
  // Returns once now() >= deadline. A virtual clock jumps there at once.
  virtual void sleep_until(Nanos deadline) = 0;
  // False for a clock that moves only when told: nothing happens on its own while it stands.
  virtual bool advances_by_itself() const = 0;
};

class RealClock final : public Clock {
 public:
  RealClock();
  Nanos now() const override;
  void sleep_until(Nanos deadline) override;
  bool advances_by_itself() const override { return true; }

 private:
  std::int64_t origin_ns_ = 0;  // host CLOCK_MONOTONIC at power-on
};

class VirtualClock final : public Clock {
 public:
  Nanos now() const override { return now_.load(std::memory_order_acquire); }
  void sleep_until(Nanos deadline) override;
  bool advances_by_itself() const override { return false; }
  void advance(Nanos duration) { now_.fetch_add(duration, std::memory_order_acq_rel); }

 private:
  std::atomic<Nanos> now_{0};
};

}  // namespace pc
