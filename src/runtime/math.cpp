#include "runtime/math.h"

#include <cmath>

namespace runtime {

#if defined(__x86_64__) || defined(__i386__)

// Callers keep |x| below 2^53, well inside FSIN's and FCOS's range of 2^63.
long double sin(double x) {
  long double r = x;
  __asm__("fsin" : "+t"(r));
  return r;
}

long double cos(double x) {
  long double r = x;
  __asm__("fcos" : "+t"(r));
  return r;
}

long double sqrt(double x) {
  long double r = x;
  __asm__("fsqrt" : "+t"(r));
  return r;
}

#else

long double sin(double x) {
  return sinl(x);
}
long double cos(double x) {
  return cosl(x);
}
long double sqrt(double x) {
  return sqrtl(x);
}

#endif

std::int32_t truncate_to_int32(long double x) {
  // Out of range (or not a number) the x87 stores its "integer indefinite", 8000...0h, whose low
  // 32 bits are 0.
  if (!(x > -9223372036854775808.0L && x < 9223372036854775808.0L)) return 0;
  const auto wide = static_cast<std::int64_t>(x);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

}  // namespace runtime
