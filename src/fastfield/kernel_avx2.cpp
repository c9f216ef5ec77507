// The fast path's kernel for AVX2: 8 lanes.
#define LAVALAMP_LANES 8
#include "fastfield/wave_kernel.h"

namespace fastfield {
LAVALAMP_KERNEL(avx2)
}  // namespace fastfield
