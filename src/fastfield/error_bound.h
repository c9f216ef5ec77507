// How far the fast path's mean of a pixel can lie from the mean the faithful loop computes for it,
// and the sums that bound it. docs/fast-field.md derives every constant here.
//
// The faithful loop, per wave: the root of d2 and its quotient by the bandwidth in the 80-bit
// format, the quotient rounded to a double a; w = FSIN(a) or FCOS(a); the sum S rounded to a
// double after each 80-bit addition; the mean S / n rounded the same way. The fast path computes
// a' = sqrt(d2 / bandwidth^2) in doubles, w' from its own reduction and polynomial, the sum S' and
// the mean S' / n in doubles. Then, for every wave,
//
//   |w - w'| <= argument_error * a' + wave_error
//
// and after each addition |S - S'| grows by at most that and rounding_error * |S'|, so that
//
//   |S - S'| <= argument_error * sum(a') + n * wave_error + rounding_error * sum(|S'|),
//   |mean - mean'| <= |S - S'| / n + rounding_error * |mean'|,
//
// each bound enlarged by `inflation` for the roundings of its own computation.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace fastfield {

inline constexpr double unit = 0x1p-53;  // half a double's last place, relative

// The x87 reduces FSIN's and FCOS's arguments by its 66-bit pi/2, which lies this far below pi/2;
// an argument a is reduced by at most 0.64 a + 1 multiples of it.
inline constexpr double x87_half_pi_error = 2.0222662487959507e-21;

// Per unit of argument: a and a' each within a rounding of sqrt(d2) / bandwidth (3 units between
// them: a' rounds d2 / b^2 twice, which its root halves, and the root once; and the two 64-bit
// roundings of the root and the quotient), and the x87's reduction.
inline constexpr double argument_error = 3 * unit + 0x1p-62 + 0.64 * x87_half_pi_error;

// Per wave: FSIN and FCOS within 2 units of 64 bits of the function of their reduced argument
// (results below 1); the fast path's two-part reduction (2 roundings of values below 1.5709, and
// its pi/2 being the x87's), its polynomial's approximation error, rounded coefficients and
// evaluation (14.25 units in all, rounded up to 15: scripts/fast-field-sine.py); and the x87's
// reduction once more.
inline constexpr double wave_error = 0x1p-63 + 15 * unit + 1.01 * x87_half_pi_error;

// One rounding of the faithful sum (to 64 bits, then to a double) and one of the fast sum; the
// same for the means.
inline constexpr double rounding_error = (2 + 0x1p-10) * unit;

// The sums of the bound are themselves rounded, at most 7,300 times: (1 + unit)^7300 < 1 + 2^-39.
// The bound's own growth through |S| <= |S'| + bound is smaller still.
inline constexpr double inflation = 1 + 0x1p-30;

// |x|, for a double or a vector of them: the sign bits cleared.
template <typename Value>
inline Value magnitude(Value x) {
  if constexpr (std::is_same_v<Value, double>) {
    return std::fabs(x);
  } else {
    typedef std::int64_t Bits __attribute__((vector_size(sizeof(Value))));
    return (Value)((Bits)x & INT64_MAX);
  }
}

// The sums of one pixel in table order, as the faithful loop adds its waves.
template <typename Value>
struct PixelSums {
  Value sum{};         // S'
  Value arguments{};   // the sum of a'
  Value magnitudes{};  // the sum of |S'| after every addition
};

template <typename Value>
inline void add_wave(PixelSums<Value>& sums, Value wave, Value argument) {
  sums.sum = sums.sum + wave;
  sums.arguments = sums.arguments + argument;
  sums.magnitudes = sums.magnitudes + magnitude(sums.sum);
}

// The mean S' / n and its bound.
template <typename Value>
inline void finish_pixel(const PixelSums<Value>& sums, double count, Value& mean, Value& bound) {
  const Value sum_bound =
      (argument_error * sums.arguments + count * wave_error + rounding_error * sums.magnitudes) *
      inflation;
  mean = sums.sum / count;
  bound = (sum_bound * (1 / count) + rounding_error * magnitude(mean)) * inflation;
}

}  // namespace fastfield
