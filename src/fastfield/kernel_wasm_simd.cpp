// The fast path's kernel for WebAssembly's 128-bit SIMD, in the page: 2 lanes, the same
// operations as SSE2's, each rounded to nearest as IEEE 754 rounds them.
#define LAVALAMP_LANES 2
#include "fastfield/wave_kernel.h"

namespace fastfield {
LAVALAMP_KERNEL(wasm_simd)

void wasm_simd_columns(const PointLanes& points, int begin, int end, double* means,
                       double* bounds) {
  column_means(points, begin, end, means, bounds);
}
}  // namespace fastfield
