#include "runtime/math.h"

#include <cfenv>

namespace runtime {

#if defined(LAVALAMP_DOS) && defined(LAVALAMP_SOFT_EXTENDED)

// The software arithmetic on DOS runs where there may be no coprocessor at all: no x87
// instruction may run, and none of its code depends on the unit's state.
void reset_floating_point() {}

#elif defined(__x86_64__) || defined(__i386__)

void reset_floating_point() {
  const std::uint16_t x87_control = 0x037F;
  __asm__ volatile("fldcw %0" : : "m"(x87_control));
#if defined(__SSE__)
  const std::uint32_t sse_control = 0x1F80;
  __asm__ volatile("ldmxcsr %0" : : "m"(sse_control));
#endif
}

#else

void reset_floating_point() {
  std::fesetround(FE_TONEAREST);
}

#endif

}  // namespace runtime
