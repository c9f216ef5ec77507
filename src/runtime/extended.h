// The x87's 80-bit extended format in software, for machines without an x87 unit: a 64-bit
// significand, every result rounded to nearest (ties to even) as the x87 rounds with its precision
// control at 64 bits. Conversions from doubles and integers are exact; the conversion to a double
// rounds the 64-bit value to nearest, as the x87's store to a double does.
//
// Finite values only: no infinities or NaNs, and an exponent of 32 bits, so that no result the
// program's arithmetic can form overflows or underflows. Division by zero is not defined.
#pragma once

#include <bit>  // std::countl_zero; std::bit_cast is missing from some libraries, hence the builtin
#include <compare>
#include <cstdint>

#include "runtime/wide_product.h"

namespace runtime {

class Extended {
 public:
  constexpr Extended() = default;

  constexpr Extended(double x) {  // NOLINT(google-explicit-constructor): as a long double's
    const auto bits = __builtin_bit_cast(std::uint64_t, x);
    negative_ = (bits >> 63) != 0;
    const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0) {
      significand_ = (fraction | (std::uint64_t{1} << 52)) << 11;
      exponent_ = biased - 1023;
    } else if (fraction != 0) {  // subnormal: fraction * 2^-1074
      const int shift = std::countl_zero(fraction);
      significand_ = fraction << shift;
      exponent_ = -1011 - shift;
    }
  }

  constexpr Extended(int x) {  // NOLINT(google-explicit-constructor)
    if (x == 0) return;
    negative_ = x < 0;
    const std::uint64_t magnitude =
        negative_ ? std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(x))
                  : static_cast<std::uint64_t>(x);
    const int shift = std::countl_zero(magnitude);
    significand_ = magnitude << shift;
    exponent_ = 63 - shift;
  }

  // The value significand * 2^(exponent - 63); the significand has its bit 63 set, or is 0 for a
  // signed zero.
  static constexpr Extended from_parts(bool negative, std::int32_t exponent,
                                       std::uint64_t significand) {
    Extended e;
    e.negative_ = negative;
    e.exponent_ = significand == 0 ? 0 : exponent;
    e.significand_ = significand;
    return e;
  }

  // The value m * 2^(exponent - 127) rounded to 64 bits, to nearest with ties to even; m > 0.
  static constexpr Extended rounded(bool negative, std::int32_t exponent, uint128 m) {
    return rounded_halves(negative, exponent, static_cast<std::uint64_t>(m >> 64),
                          static_cast<std::uint64_t>(m));
  }

  // The same of m = high * 2^64 + low.
  static constexpr Extended rounded_halves(bool negative, std::int32_t exponent, std::uint64_t high,
                                           std::uint64_t low) {
    if (high == 0) {
      const int shift = std::countl_zero(low);
      return from_parts(negative, exponent - 64 - shift, low << shift);
    }
    const int shift = std::countl_zero(high);
    const std::uint64_t significand = (high << shift) | ((low >> 1) >> (63 - shift));
    const std::uint64_t rest = low << shift;
    return round_up_if(negative, exponent - shift, significand, rounds_up(rest, significand));
  }

  constexpr bool negative() const { return negative_; }
  constexpr std::int32_t exponent() const { return exponent_; }
  constexpr std::uint64_t significand() const { return significand_; }
  constexpr bool is_zero() const { return significand_ == 0; }

  // Rounded to nearest, ties to even; beyond a double's range, an infinity.
  explicit constexpr operator double() const {
    const std::uint64_t sign = negative_ ? std::uint64_t{1} << 63 : 0;
    constexpr std::uint64_t infinity = std::uint64_t{0x7FF} << 52;
    if (significand_ == 0) return __builtin_bit_cast(double, sign);
    if (exponent_ > 1023) return __builtin_bit_cast(double, sign | infinity);
    // Bits of the significand below a double's last place: 11 for a normal double, more for a
    // subnormal one.
    const std::int32_t dropped = exponent_ >= -1022 ? 11 : 11 + (-1022 - exponent_);
    if (dropped > 64) return __builtin_bit_cast(double, sign);
    const std::uint64_t kept = dropped == 64 ? 0 : significand_ >> dropped;
    const std::uint64_t rest = dropped == 64 ? significand_ : significand_ << (64 - dropped);
    const std::uint64_t field = kept + (rounds_up(rest, kept) ? 1 : 0);
    // A subnormal's field is the whole number; a carry into bit 52 makes it the least normal.
    if (exponent_ < -1022) return __builtin_bit_cast(double, sign | field);
    // A normal field has bit 52 set, and adding it to the exponent field one below the true
    // one puts it back, with any carry of the rounding (field = 2^53) into the exponent.
    const std::uint64_t magnitude = (static_cast<std::uint64_t>(exponent_ + 1022) << 52) + field;
    return __builtin_bit_cast(double, sign | (magnitude >= infinity ? infinity : magnitude));
  }

  constexpr Extended operator-() const { return from_parts(!negative_, exponent_, significand_); }

  [[gnu::always_inline]] friend constexpr Extended operator+(Extended a, Extended b) {
    if (b.significand_ == 0) {
      // Zeros of opposite signs add to +0 when rounding to nearest.
      if (a.significand_ == 0) return from_parts(a.negative_ && b.negative_, 0, 0);
      return a;
    }
    if (a.significand_ == 0) return b;
    // The larger magnitude first.
    const bool swap = (a.exponent_ < b.exponent_) |
                      ((a.exponent_ == b.exponent_) & (a.significand_ < b.significand_));
    const Extended first = swap ? b : a;
    b = swap ? a : b;
    a = first;
    // In 64-bit halves, which is what WebAssembly has: the larger significand at bits 127..64
    // of a 128-bit sum, the smaller one shifted down by the distance. Bits shifted out below
    // bit 0 only decide the rounding, as a sticky bit 0.
    const std::int32_t distance = a.exponent_ - b.exponent_;
    std::uint64_t high = 0;
    std::uint64_t low = 1;
    if (distance < 64) {
      high = b.significand_ >> distance;
      low = (b.significand_ << 1) << (63 - distance);  // << (64 - distance), also for 0
    } else if (distance < 128) {
      const int n = distance - 64;
      const bool lost = ((b.significand_ << 1) << (63 - n)) != 0;
      low = (b.significand_ >> n) | (lost ? 1 : 0);
    }
    if (a.negative_ == b.negative_) {
      const std::uint64_t sum = a.significand_ + high;
      if (sum >= high) return round_up_if(a.negative_, a.exponent_, sum, rounds_up(low, sum));
      // A carry out of bit 127 (only within 64 units of distance, where `low` is exact and even):
      // the significand is the 64 bits below it.
      const std::uint64_t significand = (std::uint64_t{1} << 63) | (sum >> 1);
      const std::uint64_t rest = (sum << 63) | (low >> 1);
      return round_up_if(a.negative_, a.exponent_ + 1, significand, rounds_up(rest, significand));
    }
    // Opposite signs subtract: from 2 units of distance on, at most one leading zero.
    const std::uint64_t difference_low = std::uint64_t{0} - low;
    const std::uint64_t difference_high = a.significand_ - high - (low != 0 ? 1 : 0);
    if ((difference_high | difference_low) == 0) return Extended{};  // an exact cancellation: +0
    return rounded_halves(a.negative_, a.exponent_, difference_high, difference_low);
  }

  friend constexpr Extended operator-(Extended a, Extended b) { return a + -b; }

  friend constexpr Extended operator*(Extended a, Extended b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.significand_ == 0 || b.significand_ == 0) return from_parts(negative, 0, 0);
    return rounded(negative, a.exponent_ + b.exponent_ + 1,
                   wide_product(a.significand_, b.significand_));
  }

  friend constexpr Extended operator/(Extended a, Extended b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.significand_ == 0) return from_parts(negative, 0, 0);
    // By a power of two (a bandwidth of 8, say) the quotient is exact: only the exponent moves.
    if (b.significand_ == std::uint64_t{1} << 63)
      return from_parts(negative, a.exponent_ - b.exponent_, a.significand_);
    // The quotient of the significands is in (1/2, 2). From 1 up its leading bit is known and
    // the remaining 64 bits are those of (a - b) / b.
    std::uint64_t dividend = a.significand_;
    const std::uint64_t divisor = b.significand_;
    const bool from_one = dividend >= divisor;
    if (from_one) dividend -= divisor;
    const ShiftedQuotient q = divide_shifted(dividend, divisor);
    if (from_one) {
      // 65 bits: the leading 1, 63 bits of q, and q's last bit as the rounding bit.
      const std::uint64_t significand = (std::uint64_t{1} << 63) | (q.quotient >> 1);
      const bool round_bit = (q.quotient & 1) != 0;
      const bool up = round_bit & ((q.remainder != 0) | ((significand & 1) != 0));
      return round_up_if(negative, a.exponent_ - b.exponent_, significand, up);
    }
    // The remainder against half the divisor, without forming twice the remainder.
    const std::uint64_t other_part = divisor - q.remainder;
    const bool up =
        (q.remainder > other_part) | ((q.remainder == other_part) & ((q.quotient & 1) != 0));
    return round_up_if(negative, a.exponent_ - b.exponent_ - 1, q.quotient, up);
  }

  friend constexpr bool operator==(Extended a, Extended b) {
    if (a.significand_ == 0 || b.significand_ == 0) return a.significand_ == b.significand_;
    return a.negative_ == b.negative_ && a.exponent_ == b.exponent_ &&
           a.significand_ == b.significand_;
  }

  friend constexpr std::weak_ordering operator<=>(Extended a, Extended b) {
    if (a == b) return std::weak_ordering::equivalent;
    // Magnitudes are ordered by exponent, then significand; a zero lies below every other.
    const auto magnitude_less = [](Extended x, Extended y) {
      if (x.significand_ == 0) return true;
      if (y.significand_ == 0) return false;
      return x.exponent_ < y.exponent_ ||
             (x.exponent_ == y.exponent_ && x.significand_ < y.significand_);
    };
    const bool a_below_zero = a.negative_ && a.significand_ != 0;
    const bool b_below_zero = b.negative_ && b.significand_ != 0;
    if (a_below_zero != b_below_zero)
      return a_below_zero ? std::weak_ordering::less : std::weak_ordering::greater;
    const bool less = a_below_zero ? magnitude_less(b, a) : magnitude_less(a, b);
    return less ? std::weak_ordering::less : std::weak_ordering::greater;
  }

 private:
  // Whether `kept`, followed by the bits `rest` (a fraction of 2^64) below its last place,
  // rounds up to nearest, ties to even. Without branches: the outcome is a coin toss.
  static constexpr bool rounds_up(std::uint64_t rest, std::uint64_t kept) {
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    return (rest > half) | ((rest == half) & ((kept & 1) != 0));
  }

  static constexpr Extended round_up_if(bool negative, std::int32_t exponent,
                                        std::uint64_t significand, bool up) {
    significand += up ? 1 : 0;
    if (significand == 0) {  // carried out of the 64 bits: 2^64
      significand = std::uint64_t{1} << 63;
      ++exponent;
    }
    return from_parts(negative, exponent, significand);
  }

  struct ShiftedQuotient {
    std::uint64_t quotient;
    std::uint64_t remainder;
  };

  // (dividend * 2^64) / divisor and its remainder, for dividend < divisor.
  static constexpr ShiftedQuotient divide_shifted(std::uint64_t dividend, std::uint64_t divisor) {
    if ((divisor & 0xFFFFFFFF) == 0) {
      // A divisor of at most 32 significant bits (every integer the program divides by): two
      // 64 by 32-bit steps of long division, each a machine division.
      const std::uint64_t d = divisor >> 32;
      const std::uint64_t q1 = dividend / d;
      const std::uint64_t r1 = dividend % d;
      const std::uint64_t q0 = (r1 << 32) / d;
      const std::uint64_t r0 = (r1 << 32) % d;
      return {(q1 << 32) | q0, r0 << 32};
    }
    const uint128 n = static_cast<uint128>(dividend) << 64;
    return {static_cast<std::uint64_t>(n / divisor), static_cast<std::uint64_t>(n % divisor)};
  }

  std::uint64_t significand_ = 0;
  std::int32_t exponent_ = 0;
  bool negative_ = false;
};

// Truncated toward zero to a 64-bit integer, of which the low 32 bits are returned. Out of the
// 64-bit range the x87 stores its "integer indefinite", 8000...0h, whose low 32 bits are 0.
constexpr std::int32_t truncate_to_int32(Extended x) {
  if (x.is_zero() || x.exponent() < 0 || x.exponent() >= 63) return 0;
  std::uint64_t magnitude = x.significand() >> (63 - x.exponent());
  if (x.negative()) magnitude = std::uint64_t{0} - magnitude;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
}

}  // namespace runtime
