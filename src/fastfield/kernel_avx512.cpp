// The fast path's kernel for AVX-512: 16 lanes.
#define LAVALAMP_LANES 16
#include "fastfield/wave_kernel.h"

namespace fastfield {
LAVALAMP_KERNEL(avx512)
}  // namespace fastfield
