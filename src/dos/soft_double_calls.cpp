// The calls through which the compiler's code does double arithmetic when it may not use the
// x87 unit (-mno-80387, libgcc's names), and the C library's sqrt, floor and fabs, over
// soft_double.
// Compiled with the software image, whose calling convention for doubles they share.
#include "dos/soft_double.h"

namespace {

namespace sd = dos::soft_double;

sd::Bits bits(double x) {
  return __builtin_bit_cast(sd::Bits, x);
}
double value(sd::Bits b) {
  return __builtin_bit_cast(double, b);
}

}  // namespace

extern "C" {

double __adddf3(double a, double b) {
  return value(sd::add(bits(a), bits(b)));
}
double __subdf3(double a, double b) {
  return value(sd::subtract(bits(a), bits(b)));
}
double __muldf3(double a, double b) {
  return value(sd::multiply(bits(a), bits(b)));
}
double __divdf3(double a, double b) {
  return value(sd::divide(bits(a), bits(b)));
}
double __floatsidf(int x) {
  return value(sd::from_int64(x));
}
double __floatdidf(long long x) {
  return value(sd::from_int64(x));
}
double __floatundidf(unsigned long long x) {
  return value(sd::from_uint64(x));
}
long long __fixdfdi(double a) {
  return sd::to_int64(bits(a));
}
unsigned long long __fixunsdfdi(double a) {
  return sd::to_uint64(bits(a));
}
int __gedf2(double a, double b) {
  return sd::compare(bits(a), bits(b));
}
int __ledf2(double a, double b) {
  return sd::compare(bits(a), bits(b));
}
int __ltdf2(double a, double b) {
  return sd::compare(bits(a), bits(b));
}
int __gtdf2(double a, double b) {
  return sd::compare(bits(a), bits(b));
}
int __eqdf2(double a, double b) {
  return sd::compare(bits(a), bits(b));
}
int __nedf2(double a, double b) {
  return sd::compare(bits(a), bits(b));
}
double sqrt(double a) {
  return value(sd::square_root(bits(a)));
}
double floor(double a) {
  return value(sd::floor(bits(a)));
}
double fabs(double a) {
  return value(bits(a) & ~(sd::Bits{1} << 63));
}

}  // extern "C"
