#include "dos/soft_double.h"

#include <bit>

#include "runtime/wide_product.h"

namespace dos::soft_double {
namespace {

constexpr Bits sign_bit = Bits{1} << 63;
constexpr Bits fraction_mask = (Bits{1} << 52) - 1;
constexpr Bits bits_of_one = Bits{1023} << 52;
constexpr Bits bits_of_minus_one = sign_bit | bits_of_one;

struct Unpacked {
  bool negative;
  std::int32_t exponent;      // the value is significand * 2^(exponent - 52)
  std::uint64_t significand;  // bit 52 set, or 0 for a zero
};

Unpacked unpack(Bits a) {
  const bool negative = (a & sign_bit) != 0;
  const auto biased = static_cast<std::int32_t>((a >> 52) & 0x7FF);
  if (biased == 0) return {negative, 0, 0};  // zero (a subnormal counts as one)
  return {negative, biased - 1023, (a & fraction_mask) | (Bits{1} << 52)};
}

Bits zero(bool negative) {
  return negative ? sign_bit : 0;
}

// The value m * 2^(exponent - 63), m with bit 63 set, `sticky` telling of nonzero bits below m,
// rounded to a double.
Bits pack(bool negative, std::int32_t exponent, std::uint64_t m, bool sticky) {
  std::uint64_t kept = m >> 11;
  const std::uint64_t rest = (m & 0x7FF) | (sticky ? 1 : 0);
  if (rest > 0x400 || (rest == 0x400 && (kept & 1) != 0)) ++kept;
  if (kept == Bits{1} << 53) {
    kept >>= 1;
    ++exponent;
  }
  if (exponent + 1023 <= 0) return zero(negative);
  if (exponent + 1023 >= 0x7FF) return zero(negative) | (Bits{0x7FF} << 52);
  return zero(negative) | (static_cast<Bits>(exponent + 1023) << 52) | (kept & fraction_mask);
}

// m * 2^(exponent - 63) for any m > 0.
Bits pack_normalizing(bool negative, std::int32_t exponent, std::uint64_t m, bool sticky) {
  const int shift = std::countl_zero(m);
  return pack(negative, exponent - shift, m << shift, sticky);
}

// x * 2^-n, the bits shifted out kept as a sticky lowest bit.
std::uint64_t shift_right_sticky(std::uint64_t x, std::int32_t n) {
  if (n == 0) return x;
  if (n >= 64) return x != 0 ? 1 : 0;
  return (x >> n) | ((x << (64 - n)) != 0 ? 1 : 0);
}

}  // namespace

Bits add(Bits a, Bits b) {
  Unpacked x = unpack(a), y = unpack(b);
  if (y.significand == 0) return x.significand == 0 ? zero(x.negative && y.negative) : a;
  if (x.significand == 0) return b;
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
    const Unpacked t = x;
    x = y;
    y = t;
  }
  // Ten guard bits: the larger significand's leading bit at 62.
  const std::uint64_t larger = x.significand << 10;
  const std::uint64_t smaller = shift_right_sticky(y.significand << 10, x.exponent - y.exponent);
  if (x.negative == y.negative)
    return pack_normalizing(x.negative, x.exponent + 1, larger + smaller, false);
  const std::uint64_t difference = larger - smaller;
  if (difference == 0) return 0;
  return pack_normalizing(x.negative, x.exponent + 1, difference, false);
}

Bits subtract(Bits a, Bits b) {
  return add(a, b ^ sign_bit);
}

Bits multiply(Bits a, Bits b) {
  const Unpacked x = unpack(a), y = unpack(b);
  const bool negative = x.negative != y.negative;
  if (x.significand == 0 || y.significand == 0) return zero(negative);
  // A product of 105 or 106 bits; its top 64 bits and whether any below them are set.
  const runtime::uint128 p = runtime::wide_product_in_halves(x.significand, y.significand) << 22;
  const auto high = static_cast<std::uint64_t>(p >> 64);
  const bool sticky = static_cast<std::uint64_t>(p) != 0;
  return pack_normalizing(negative, x.exponent + y.exponent + 1, high, sticky);
}

Bits divide(Bits a, Bits b) {
  Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  const bool negative = x.negative != y.negative;
  if (x.significand == 0) return zero(negative);
  std::uint64_t remainder = x.significand;
  std::int32_t exponent = x.exponent - y.exponent;
  if (remainder < y.significand) {
    remainder <<= 1;
    --exponent;
  }
  // 64 quotient bits, the first one 1, by restoring division.
  std::uint64_t q = 0;
  for (int i = 0; i < 64; ++i) {
    q <<= 1;
    if (remainder >= y.significand) {
      remainder -= y.significand;
      q |= 1;
    }
    remainder <<= 1;
  }
  return pack(negative, exponent, q, remainder != 0);
}

Bits square_root(Bits a) {
  Unpacked x = unpack(a);
  if (x.significand == 0) return a;  // sqrt(-0) is -0
  std::int32_t e = x.exponent - 52;
  std::uint64_t m = x.significand;
  if ((e & 1) != 0) {
    m <<= 1;
    --e;
  }
  // sqrt(m * 2^64) in [2^58, 2^59), two bits of m * 2^64 at a time from its top, and its
  // remainder, which stays below 2 * root + 1 and so within 64 bits.
  std::uint64_t r = 0, remainder = 0;
  for (int pair = 58; pair >= 0; --pair) {
    const std::uint64_t two_bits = 2 * pair >= 64 ? (m >> (2 * pair - 64)) & 3 : 0;
    remainder = (remainder << 2) | two_bits;
    const std::uint64_t trial = (r << 2) | 1;
    r <<= 1;
    if (remainder >= trial) {
      remainder -= trial;
      r |= 1;
    }
  }
  return pack_normalizing(false, (e - 64) / 2 + 63, r, remainder != 0);
}

Bits floor(Bits a) {
  const auto biased = static_cast<std::int32_t>((a >> 52) & 0x7FF);
  const bool negative = (a & sign_bit) != 0;
  if (biased >= 1023 + 52) return a;  // whole already (or not finite)
  if (biased < 1023) {                // below 1 in magnitude
    if ((a & ~sign_bit) == 0) return a;
    return negative ? bits_of_minus_one : 0;
  }
  // The fraction's bits below the units place are cleared; a negative value with any of them
  // set goes one down, away from zero, which in the bit pattern is its magnitude one up.
  const Bits below_units = fraction_mask >> (biased - 1023);
  if ((a & below_units) == 0) return a;
  const Bits whole = a & ~below_units;
  return negative ? subtract(whole, bits_of_one) : whole;
}

Bits from_uint64(std::uint64_t x) {
  if (x == 0) return 0;
  return pack_normalizing(false, 63, x, false);
}

Bits from_int64(std::int64_t x) {
  if (x == 0) return 0;
  const bool negative = x < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
  return pack_normalizing(negative, 63, magnitude, false);
}

std::uint64_t to_uint64(Bits a) {
  const Unpacked x = unpack(a);
  if (x.significand == 0 || x.exponent < 0) return 0;
  if (x.exponent >= 52) return x.significand << (x.exponent - 52);
  return x.significand >> (52 - x.exponent);
}

std::int64_t to_int64(Bits a) {
  const std::uint64_t magnitude = to_uint64(a & ~sign_bit);
  return static_cast<std::int64_t>((a & sign_bit) != 0 ? std::uint64_t{0} - magnitude : magnitude);
}

int compare(Bits a, Bits b) {
  const bool a_zero = (a & ~sign_bit) == 0, b_zero = (b & ~sign_bit) == 0;
  if (a_zero && b_zero) return 0;
  const bool a_negative = (a & sign_bit) != 0, b_negative = (b & sign_bit) != 0;
  if (a_negative != b_negative) return a_negative ? -1 : 1;
  // Same sign: the bit patterns order the magnitudes.
  const Bits ma = a & ~sign_bit, mb = b & ~sign_bit;
  if (ma == mb) return 0;
  const bool less = a_negative ? ma > mb : ma < mb;
  return less ? -1 : 1;
}

}  // namespace dos::soft_double
