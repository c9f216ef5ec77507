// The fast path's kernel for SSE2, which every x86-64 processor has: 2 lanes.
#define LAVALAMP_LANES 2
#include "fastfield/wave_kernel.h"

namespace fastfield {
LAVALAMP_KERNEL(sse2)
}  // namespace fastfield
