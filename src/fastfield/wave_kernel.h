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
#include <cstring>
#include <vector>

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

// pi/2 in two parts of 33 bits, which add up to the x87's own 66-bit pi/2: a multiple m < 2^8 of
// each is exact.
constexpr double half_pi_1 = 0x1.921fb544p+0;
constexpr double half_pi_2 = 0x1.0b4611a6p-34;
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
// Adding it rounds a value below 2^52 in magnitude to an even integer 2j, and the last bit of the
// sum is then the parity of j; adding it plus 2 gives the same 2j with that bit the other way.
constexpr double round_to_even = 0x1.8p53;

// sin r = r + r^3 p(r^2) for |r| <= 1.5708, p of degree 6: the Taylor series of (sin r - r) / r^3
// economised with Chebyshev polynomials, each coefficient rounded to a double
// (scripts/fast-field-sine.py derives them and the bound).
constexpr double sine_3 = -0x1.555555555554fp-3;
constexpr double sine_5 = 0x1.111111111006cp-7;
constexpr double sine_7 = -0x1.a01a019e69feap-13;
constexpr double sine_9 = 0x1.71de394e8577fp-19;
constexpr double sine_11 = -0x1.ae63be0c05cc3p-26;
constexpr double sine_13 = 0x1.60f6f3faea0d6p-33;
constexpr double sine_15 = -0x1.a109bedadfea0p-41;

// The argument a' = RN(sqrt(RN(d2 * RN(1 / b^2)))): no division.
inline Lanes wave_argument(Lanes d2, double inverse_square_width) {
  return lanes_sqrt(d2 * inverse_square_width);
}

// What a point's wave needs besides its argument: `cosine` 1.0 for a cosine point, 0.0 for a
// sine one; `rounding` round_to_even, plus 2 where the sign of sin r turns once more than j says:
// for a cosine point, and for a sine point under a negative bandwidth (`negate`).
struct WaveKind {
  double cosine;
  double rounding;
};

inline WaveKind wave_kind(bool cosine, bool negate) {
  return {cosine ? 1.0 : 0.0, round_to_even + (cosine != negate ? 2.0 : 0.0)};
}

// The wave of a point: sin a' for a sine point, cos a' for a cosine one, negated where its kind
// says so. a' >= 0, below 375.
//
// cos a = sin(a + pi/2), so both are sin(r + m pi/2) with m of the parity of `cosine` nearest to
// a / (pi/2): with m = 2j + cosine, the wave is (-1)^(j + cosine) sin r, |r| <= pi/2. The parity
// of j + cosine (+ 1 when negated) is the last bit of `nearest`.
inline Lanes wave(Lanes argument, WaveKind kind) {
  const Lanes nearest = (argument * two_over_pi - kind.cosine) + kind.rounding;
  const Lanes m = (nearest - kind.rounding) + kind.cosine;
  const Lanes r = (argument - m * half_pi_1) - m * half_pi_2;
  const Lanes z = r * r;
  Lanes p = z * sine_15 + sine_13;
  p = p * z + sine_11;
  p = p * z + sine_9;
  p = p * z + sine_7;
  p = p * z + sine_5;
  p = p * z + sine_3;
  const Lanes sine = r + (r * z) * p;
  return (Lanes)((LaneBits)sine ^ ((LaneBits)nearest << 63));
}

// Means and bounds of the row's columns from `begin` to `end`, two vectors of them a step (begin
// and end multiples of 2 * lanes), into means[begin..end) and bounds[begin..end); the arguments
// from the field's table or computed here.
template <bool tabled>
void columns_of(const PointLanes& points, int begin, int end, double* means, double* bounds) {
  const double scale = 1.0 / (points.width * points.width);
  // The kinds on the stack for a few points: a row of one point takes about a microsecond.
  WaveKind few[16];
  std::vector<WaveKind> many(points.count > 16 ? points.count : 0);
  WaveKind* const kinds = many.empty() ? few : many.data();
  for (int i = 0; i < points.count; ++i)
    kinds[i] = wave_kind(points.cosine[i] != 0, points.negate[i] != 0);
  Lanes column{};
  for (int i = 0; i < lanes; ++i) column[i] = i;
  for (int first = begin; first < end; first += 2 * lanes) {
    const Lanes left = column + static_cast<double>(first);
    const Lanes right = left + static_cast<double>(lanes);
    PixelSums<Lanes> left_sums, right_sums;
    for (int i = 0; i < points.count; ++i) {
      Lanes left_argument, right_argument;
      if constexpr (tabled) {
        const double* at = points.row_arguments[i] + first;
        std::memcpy(&left_argument, at, sizeof left_argument);
        std::memcpy(&right_argument, at + lanes, sizeof right_argument);
      } else {
        const Lanes x = broadcast(points.x[i]), dy2 = broadcast(points.dy2[i]);
        const Lanes left_dx = left - x, right_dx = right - x;
        left_argument = wave_argument(left_dx * left_dx + dy2, scale);
        right_argument = wave_argument(right_dx * right_dx + dy2, scale);
      }
      add_wave(left_sums, wave(left_argument, kinds[i]), left_argument);
      add_wave(right_sums, wave(right_argument, kinds[i]), right_argument);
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

void column_means(const PointLanes& points, int begin, int end, double* means, double* bounds) {
  if (points.row_arguments != nullptr)
    columns_of<true>(points, begin, end, means, bounds);
  else
    columns_of<false>(points, begin, end, means, bounds);
}

// Means and bounds of all the row's columns.
void row_means(const PointLanes& points, double* means, double* bounds) {
  column_means(points, 0, row_width, means, bounds);
}

void waves(const double* d2, const double* cosine, int count, std::int16_t bandwidth,
           double* out_waves, double* out_arguments) {
  const double width = bandwidth < 0 ? -static_cast<double>(bandwidth) : bandwidth;
  const double scale = 1.0 / (width * width);
  for (int first = 0; first < count; first += lanes) {
    Lanes squares{};
    for (int i = 0; i < lanes && first + i < count; ++i) squares[i] = d2[first + i];
    const Lanes argument = wave_argument(squares, scale);
    for (int i = 0; i < lanes && first + i < count; ++i) {
      const bool is_cosine = cosine[first + i] != 0;
      const Lanes w = wave(argument, wave_kind(is_cosine, !is_cosine && bandwidth < 0));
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
