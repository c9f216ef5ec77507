// Floating point as the program's numeric code expects it: arguments pass as doubles, results of
// sin, cos and sqrt come back in the 80-bit extended format (64-bit significand), and a real
// becomes an integer by truncation toward zero. `extended` is the type of those results and of
// every intermediate value carried at extended precision.
//
// On x86 it is long double, kept in the floating-point unit, and the three functions are the
// unit's own FSIN, FCOS and FSQRT, with the precision control at 64 bits and rounding to nearest,
// as on the original machine. They are inline: the field calls them for every wave, and a call
// would move each value out of the x87 stack and back.
//
// Elsewhere (or on x86 when LAVALAMP_SOFT_EXTENDED is defined) it is the same format in
// software, runtime::Extended, with the same roundings and the x87's own reduction of the
// arguments of sin and cos, so that the pictures come out the same.
#pragma once

#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && !defined(LAVALAMP_SOFT_EXTENDED)
#define LAVALAMP_X87_EXTENDED 1
#else
#include "runtime/extended_math.h"
#endif

namespace runtime {

// Puts the program's thread in the floating-point state all of the above rely on, whatever the
// thread that starts the program had set: on x86 the x87 control word 037Fh (precision control
// at 64 bits, rounding to nearest, every exception masked: the state FNINIT leaves) and the SSE
// unit's MXCSR 1F80h (its power-on state: rounding to nearest, every exception masked, no flush
// to zero); elsewhere rounding to nearest. The start-up code calls it first.
void reset_floating_point();

#if defined(LAVALAMP_X87_EXTENDED)

using extended = long double;

// Callers keep |x| below 2^53, well inside FSIN's and FCOS's range of 2^63.
inline extended sin(double x) {
  long double r = x;
  __asm__("fsin" : "+t"(r));
  return r;
}

inline extended cos(double x) {
  long double r = x;
  __asm__("fcos" : "+t"(r));
  return r;
}

inline extended sqrt(double x) {
  long double r = x;
  __asm__("fsqrt" : "+t"(r));
  return r;
}

// The low 32 bits of the value truncated toward zero to 64 bits.
inline std::int32_t truncate_to_int32(extended x) {
  // Out of range (or not a number) the x87 stores its "integer indefinite", 8000...0h, whose low
  // 32 bits are 0.
  if (!(x > -9223372036854775808.0L && x < 9223372036854775808.0L)) return 0;
  const auto wide = static_cast<std::int64_t>(x);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

#else

using extended = Extended;

inline extended sin(double x) {
  return extended_sin(x);
}
inline extended cos(double x) {
  return extended_cos(x);
}
inline extended sqrt(double x) {
  return extended_sqrt(x);
}

// truncate_to_int32(Extended) comes with the type.

#endif

}  // namespace runtime
