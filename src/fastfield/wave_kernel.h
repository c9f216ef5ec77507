// The fast path's arithmetic on vectors of LAVALAMP_LANES doubles, one pixel or one wave a lane.
// Each kernel_*.cpp includes this once, compiled for its instruction set; everything here has
// internal linkage, so that no function compiled for one set is taken for another's.
//
// No fused multiply-adds (the files are compiled with -ffp-contract=off): every set computes the
// same values, and the error bound of error_bound.h holds for each operation as written.
#pragma once

// Vectors wider than the set's registers pass between these inline functions, never across a
// call; and AVX-512's square root starts from a deliberately undefined register.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#else
#pragma GCC diagnostic ignored "-Wpsabi"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#else
#include <immintrin.h>
#endif

#include <cstdint>

#include "fastfield/error_bound.h"
#include "fastfield/kernels.h"

#if !defined(LAVALAMP_LANES)
#error "a kernel file defines LAVALAMP_LANES before it includes this"
#endif

namespace fastfield {
namespace {

constexpr int lanes = LAVALAMP_LANES;
typedef double Lanes __attribute__((vector_size(lanes * sizeof(double))));
typedef std::int64_t LaneBits __attribute__((vector_size(lanes * sizeof(double))));

// One register of the set a vector: its square root (correctly rounded, lane by lane) and the
// broadcasts.
#if defined(__wasm_simd128__)
static_assert(lanes == 2);
inline Lanes lanes_sqrt(Lanes x) {
  return (Lanes)wasm_f64x2_sqrt((v128_t)x);
}
inline Lanes broadcast(double x) {
  return (Lanes)wasm_f64x2_splat(x);
}
inline LaneBits broadcast_bits(std::int64_t x) {
  return (LaneBits)wasm_i64x2_splat(x);
}
#elif defined(__AVX512F__)
static_assert(lanes == 8);
inline Lanes lanes_sqrt(Lanes x) {
  return _mm512_sqrt_pd(x);
}
inline Lanes broadcast(double x) {
  return _mm512_set1_pd(x);
}
inline LaneBits broadcast_bits(std::int64_t x) {
  return (LaneBits)_mm512_set1_epi64(x);
}
#elif defined(__AVX__)
static_assert(lanes == 4);
inline Lanes lanes_sqrt(Lanes x) {
  return _mm256_sqrt_pd(x);
}
inline Lanes broadcast(double x) {
  return _mm256_set1_pd(x);
}
inline LaneBits broadcast_bits(std::int64_t x) {
  return (LaneBits)_mm256_set1_epi64x(x);
}
#else
static_assert(lanes == 2);
inline Lanes lanes_sqrt(Lanes x) {
  return _mm_sqrt_pd(x);
}
inline Lanes broadcast(double x) {
  return _mm_set1_pd(x);
}
inline LaneBits broadcast_bits(std::int64_t x) {
  return (LaneBits)_mm_set1_epi64x(x);
}
#endif

// pi/2 in three parts of 33 bits: a multiple m < 2^8 of each is exact. The first two add up to
// the x87's own 66-bit pi/2; the third takes the rest to within 2^-105.
constexpr double half_pi_1 = 0x1.921fb544p+0;
constexpr double half_pi_2 = 0x1.0b4611a6p-34;
constexpr double half_pi_3 = 0x1.3198a2ep-69;
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
// Adding it rounds a value below 2^51 in magnitude to an integer, whose parity is then the last
// bit of the sum.
constexpr double round_to_integer = 0x1.8p52;

// sin r = r + r^3 p(r^2) to within 2^-59 for |r| <= 1.5708: the Taylor series to r^21, each
// coefficient the double nearest 1/k!.
constexpr double sine_3 = -1.0 / 6.0;
constexpr double sine_5 = 1.0 / 120.0;
constexpr double sine_7 = -1.0 / 5040.0;
constexpr double sine_9 = 1.0 / 362880.0;
constexpr double sine_11 = -1.0 / 39916800.0;
constexpr double sine_13 = 1.0 / 6227020800.0;
constexpr double sine_15 = -1.0 / 1307674368000.0;
constexpr double sine_17 = 1.0 / 355687428096000.0;
constexpr double sine_19 = -1.0 / 121645100408832000.0;
constexpr double sine_21 = 1.0 / 51090942171709440000.0;

// The wave of a point: sin a' for a sine point, cos a' for a cosine one (cosine 1.0, else 0.0),
// negated once more where `flip` (the point's negation bit xor its cosine bit) says so.
// a' >= 0, below 375.
//
// cos a = sin(a + pi/2), so both are sin(r + m pi/2) with m of the parity of `cosine` nearest to
// a / (pi/2): with m = 2j + cosine, the wave is (-1)^(j + cosine) sin r, |r| <= pi/2.
inline Lanes wave(Lanes argument, Lanes cosine, LaneBits flip) {
  const Lanes nearest = (argument * two_over_pi - cosine) * 0.5 + round_to_integer;
  const Lanes j = nearest - round_to_integer;
  const Lanes m = j + j + cosine;
  const Lanes r = ((argument - m * half_pi_1) - m * half_pi_2) - m * half_pi_3;
  const Lanes z = r * r;
  Lanes p = broadcast(sine_21);
  p = p * z + sine_19;
  p = p * z + sine_17;
  p = p * z + sine_15;
  p = p * z + sine_13;
  p = p * z + sine_11;
  p = p * z + sine_9;
  p = p * z + sine_7;
  p = p * z + sine_5;
  p = p * z + sine_3;
  const Lanes sine = r + (r * z) * p;
  const LaneBits sign = (((LaneBits)nearest ^ flip) & 1) << 63;
  return (Lanes)((LaneBits)sine ^ sign);
}

// Means and bounds of the row's columns from `begin` to `end`, two vectors of them a step (begin
// and end multiples of 2 * lanes), into means[begin..end) and bounds[begin..end).
void column_means(const PointLanes& points, int begin, int end, double* means, double* bounds) {
  Lanes column{};
  for (int i = 0; i < lanes; ++i) column[i] = i;
  for (int first = begin; first < end; first += 2 * lanes) {
    const Lanes left = column + static_cast<double>(first);
    const Lanes right = left + static_cast<double>(lanes);
    PixelSums<Lanes> left_sums, right_sums;
    for (int i = 0; i < points.count; ++i) {
      const Lanes x = broadcast(points.x[i]);
      const Lanes dy2 = broadcast(points.dy2[i]);
      const Lanes cosine = broadcast(points.cosine[i]);
      const LaneBits flip = broadcast_bits(points.negate[i] ^ (points.cosine[i] != 0 ? 1 : 0));
      const Lanes left_dx = left - x, right_dx = right - x;
      const Lanes left_argument = lanes_sqrt(left_dx * left_dx + dy2) / points.width;
      const Lanes right_argument = lanes_sqrt(right_dx * right_dx + dy2) / points.width;
      add_wave(left_sums, wave(left_argument, cosine, flip), left_argument);
      add_wave(right_sums, wave(right_argument, cosine, flip), right_argument);
    }
    Lanes mean{}, bound{};
    finish_pixel(left_sums, points.count, mean, bound);
    for (int i = 0; i < lanes; ++i) {
      means[first + i] = mean[i];
      bounds[first + i] = bound[i];
    }
    finish_pixel(right_sums, points.count, mean, bound);
    for (int i = 0; i < lanes; ++i) {
      means[first + lanes + i] = mean[i];
      bounds[first + lanes + i] = bound[i];
    }
  }
}

// Means and bounds of all the row's columns.
void row_means(const PointLanes& points, double* means, double* bounds) {
  column_means(points, 0, row_width, means, bounds);
}

void waves(const double* d2, const double* cosine, int count, std::int16_t bandwidth,
           double* out_waves, double* out_arguments) {
  const double width = bandwidth < 0 ? -static_cast<double>(bandwidth) : bandwidth;
  for (int first = 0; first < count; first += lanes) {
    Lanes squares{};
    for (int i = 0; i < lanes && first + i < count; ++i) squares[i] = d2[first + i];
    const Lanes argument = lanes_sqrt(squares) / width;
    for (int i = 0; i < lanes && first + i < count; ++i) {
      const double c = cosine[first + i];
      const std::int64_t negate = c == 0 && bandwidth < 0 ? 1 : 0;
      const Lanes w = wave(argument, broadcast(c), broadcast_bits(negate ^ (c != 0 ? 1 : 0)));
      out_waves[first + i] = w[i];
      out_arguments[first + i] = argument[i];
    }
  }
}

}  // namespace
}  // namespace fastfield

#define LAVALAMP_KERNEL(name)                            \
  const Kernel& name() {                                 \
    static const Kernel kernel{#name, row_means, waves}; \
    return kernel;                                       \
  }
