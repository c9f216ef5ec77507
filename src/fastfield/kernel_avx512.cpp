// The fast path's kernel for AVX-512: 8 lanes.
#define LAVALAMP_LANES 8
#include "fastfield/wave_kernel.h"

namespace fastfield {
LAVALAMP_KERNEL(avx512)
}  // namespace fastfield
