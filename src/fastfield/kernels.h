// The fast path's vector kernels, one for each instruction set, and the one this processor runs
// best.
#pragma once

#include <cstdint>

namespace fastfield {

// Columns 0..318 and one more, so that a row is a whole number of vectors.
inline constexpr int row_width = 320;

// The point table as the kernels read it, converted once for the field, and the row's
// (row - y)^2 of every point.
struct PointLanes {
  const double* x;
  const double* cosine;        // 1.0 for a cosine point, 0.0 for a sine point
  const std::int64_t* negate;  // 1 for a sine point under a negative bandwidth
  const double* dy2;
  int count;
  double width;  // |bandwidth|
  // For each point, the arguments a' of this row's columns, from the field's table of them; null
  // where the kernel computes them itself.
  const double* const* row_arguments;
};

struct Kernel {
  const char* name;
  // The mean of every pixel of the row and the bound on its distance from the faithful mean:
  // row_width of each.
  void (*row_means)(const PointLanes& points, double* means, double* bounds);
  // The fast path's wave and argument for each squared distance and kind, at this bandwidth.
  void (*waves)(const double* d2, const double* cosine, int count, std::int16_t bandwidth,
                double* out_waves, double* out_arguments);
};

#if defined(__wasm_simd128__)
const Kernel& wasm_simd();
// A part of a row, columns begin to end (multiples of 4), as row_means computes them: the page
// shares its one thread with the browser, which may have it back between two parts.
void wasm_simd_columns(const PointLanes& points, int begin, int end, double* means, double* bounds);
#else
const Kernel& sse2();
const Kernel& avx2();
const Kernel& avx512();
#endif

// The kernels this processor can run, the widest first.
int available_kernels(const Kernel* out[3]);

}  // namespace fastfield
