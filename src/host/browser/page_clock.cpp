#include "host/browser/page_clock.h"

#include <cmath>

#include "host/browser/page_bridge.h"

namespace host {

PageClock::PageClock() : origin_ms_(page::now_ms()) {}

pc::Nanos PageClock::now() const {
  return static_cast<pc::Nanos>(std::floor((page::now_ms() - origin_ms_) * 1e6));
}

void PageClock::sleep_until(pc::Nanos deadline) {
  if (deadline <= now()) {
    page::yield_to_frame();
    return;
  }
  // A timer may fire early by a fraction of its resolution: sleep again for what is left.
  do {
    page::sleep(static_cast<double>(deadline - now()) / 1e6);
  } while (now() < deadline);
}

}  // namespace host
