// IEEE 754 double arithmetic in integer registers, for the program's software arithmetic on a PC
// without a coprocessor: +, -, *, /, sqrt and the conversions, each correctly rounded to nearest
// (ties to even), as a hardware double unit gives them. Finite values only: a result below the
// smallest normal double becomes a zero of its sign, one beyond the largest an infinity; no
// operand the program forms comes near either.
#pragma once

#include <cstdint>

namespace dos::soft_double {

using Bits = std::uint64_t;  // a double's bit pattern

Bits add(Bits a, Bits b);
Bits subtract(Bits a, Bits b);
Bits multiply(Bits a, Bits b);
Bits divide(Bits a, Bits b);
Bits square_root(Bits a);
Bits floor(Bits a);  // the largest whole number not above a
Bits from_int64(std::int64_t x);
Bits from_uint64(std::uint64_t x);
std::int64_t to_int64(Bits a);  // truncated toward zero; in range
std::uint64_t to_uint64(Bits a);
// -1, 0 or 1 as a is below, equal to or above b.
int compare(Bits a, Bits b);

}  // namespace dos::soft_double
