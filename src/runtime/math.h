// Floating point as the program's numeric code expects it: arguments pass as doubles, results of
// sin, cos and sqrt come back in the 80-bit extended format (64-bit significand), and a real
// becomes an integer by truncation toward zero.
//
// On x86 these are the floating-point unit's own FSIN, FCOS and FSQRT, with the precision
// control at 64 bits and rounding to nearest, as on the original machine; elsewhere the C
// library's extended functions.
#pragma once

#include <cstdint>

namespace runtime {

long double sin(double x);
long double cos(double x);
long double sqrt(double x);

// The low 32 bits of the value truncated toward zero to 64 bits.
std::int32_t truncate_to_int32(long double x);

}  // namespace runtime
