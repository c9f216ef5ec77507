// The fast path's kernel for AVX2: 4 lanes.
#define LAVALAMP_LANES 4
#include "fastfield/wave_kernel.h"

namespace fastfield {
LAVALAMP_KERNEL(avx2)
}  // namespace fastfield
