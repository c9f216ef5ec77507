#include "runtime/math.h"

#include <cmath>

namespace runtime {

#if !(defined(__x86_64__) || defined(__i386__))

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

}  // namespace runtime
