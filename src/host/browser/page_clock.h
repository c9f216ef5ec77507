// The emulated PC's clock in a page: the page's own monotonic time, and sleeps that hand the
// thread back to the page (the program shares the page's one thread, so a sleep is the page's
// turn to draw, take keys and stay responsive).
#pragma once

#include "pc/clock.h"

namespace host {

class PageClock final : public pc::Clock {
 public:
  PageClock();
  pc::Nanos now() const override;
  // Every sleep gives the page at least one turn. A sleep whose deadline has already come is how
  // a program that waits for nothing yields: it lasts until the page has drawn its next frame.
  void sleep_until(pc::Nanos deadline) override;
  bool advances_by_itself() const override { return true; }

 private:
  double origin_ms_ = 0;  // the page's time at power-on
};

}  // namespace host
