// sqrt, sin and cos of a double with the result in the software extended format, as the x87's
// FSQRT, FSIN and FCOS give them with the precision control at 64 bits.
#pragma once

#include "runtime/extended.h"

namespace runtime {

// Correctly rounded (to nearest, ties to even). x >= 0; sqrt(-0) is -0.
Extended extended_sqrt(double x);

// For |x| < 2^53. Like FSIN and FCOS, an argument beyond pi/4 is first reduced by multiples of
// the x87's own 66-bit approximation of pi/2, exactly; the function of the reduced argument is
// then computed to about 2^-80 and rounded to nearest.
Extended extended_sin(double x);
Extended extended_cos(double x);

// The same without their quick first try (fewer wide products, kept only where its rounding is
// certain): what extended_sin and extended_cos give for every argument, bit for bit.
Extended extended_sin_in_full(double x);
Extended extended_cos_in_full(double x);

}  // namespace runtime
