// 128-bit integers from two 64-bit halves, for compilers that have no __int128 (32-bit and
// 16-bit x86): the same values as unsigned __int128 and __int128 give, with wrapping arithmetic,
// two's complement for the signed type and shifts by 0 to 127.
#pragma once

#include <concepts>
#include <cstdint>

namespace runtime {

class PortableInt128;

class PortableUint128 {
 public:
  constexpr PortableUint128() = default;
  template <std::integral T>
  constexpr PortableUint128(T value)  // NOLINT(google-explicit-constructor): as an integer's
      : high_(value < 0 ? ~std::uint64_t{0} : 0), low_(static_cast<std::uint64_t>(value)) {}
  constexpr explicit PortableUint128(PortableInt128 value);
  static constexpr PortableUint128 from_halves(std::uint64_t high, std::uint64_t low) {
    PortableUint128 x;
    x.high_ = high;
    x.low_ = low;
    return x;
  }

  template <std::integral T>
  constexpr explicit operator T() const {
    return static_cast<T>(low_);
  }
  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }

  friend constexpr PortableUint128 operator+(PortableUint128 a, PortableUint128 b) {
    const std::uint64_t low = a.low_ + b.low_;
    return from_halves(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
  }
  friend constexpr PortableUint128 operator-(PortableUint128 a, PortableUint128 b) {
    return from_halves(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
  }
  constexpr PortableUint128 operator-() const { return PortableUint128{} - *this; }
  constexpr PortableUint128 operator~() const { return from_halves(~high_, ~low_); }
  friend constexpr PortableUint128 operator*(PortableUint128 a, PortableUint128 b) {
    // The low 128 bits: the full product of the low halves, plus the cross products' low halves.
    const PortableUint128 low = product(a.low_, b.low_);
    return from_halves(low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_);
  }
  friend constexpr PortableUint128 operator/(PortableUint128 a, PortableUint128 b) {
    PortableUint128 remainder;
    return divide(a, b, &remainder);
  }
  friend constexpr PortableUint128 operator%(PortableUint128 a, PortableUint128 b) {
    PortableUint128 remainder;
    divide(a, b, &remainder);
    return remainder;
  }
  friend constexpr PortableUint128 operator&(PortableUint128 a, PortableUint128 b) {
    return from_halves(a.high_ & b.high_, a.low_ & b.low_);
  }
  friend constexpr PortableUint128 operator|(PortableUint128 a, PortableUint128 b) {
    return from_halves(a.high_ | b.high_, a.low_ | b.low_);
  }
  friend constexpr PortableUint128 operator^(PortableUint128 a, PortableUint128 b) {
    return from_halves(a.high_ ^ b.high_, a.low_ ^ b.low_);
  }
  friend constexpr PortableUint128 operator<<(PortableUint128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return from_halves(a.low_ << (n - 64), 0);
    return from_halves((a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n);
  }
  friend constexpr PortableUint128 operator>>(PortableUint128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return from_halves(0, a.high_ >> (n - 64));
    return from_halves(a.high_ >> n, (a.low_ >> n) | (a.high_ << (64 - n)));
  }
  friend constexpr bool operator==(PortableUint128 a, PortableUint128 b) {
    return a.high_ == b.high_ && a.low_ == b.low_;
  }
  friend constexpr bool operator<(PortableUint128 a, PortableUint128 b) {
    return a.high_ < b.high_ || (a.high_ == b.high_ && a.low_ < b.low_);
  }
  friend constexpr bool operator>(PortableUint128 a, PortableUint128 b) { return b < a; }
  friend constexpr bool operator<=(PortableUint128 a, PortableUint128 b) { return !(b < a); }
  friend constexpr bool operator>=(PortableUint128 a, PortableUint128 b) { return !(a < b); }

  constexpr PortableUint128& operator+=(PortableUint128 b) { return *this = *this + b; }
  constexpr PortableUint128& operator-=(PortableUint128 b) { return *this = *this - b; }
  constexpr PortableUint128& operator<<=(int n) { return *this = *this << n; }
  constexpr PortableUint128& operator>>=(int n) { return *this = *this >> n; }
  constexpr PortableUint128& operator|=(PortableUint128 b) { return *this = *this | b; }

  // The full product of two 64-bit integers, in four 32 by 32-bit products.
  static constexpr PortableUint128 product(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a_low = a & 0xFFFFFFFF, a_high = a >> 32;
    const std::uint64_t b_low = b & 0xFFFFFFFF, b_high = b >> 32;
    const std::uint64_t low_low = a_low * b_low;
    const std::uint64_t high_low = a_high * b_low;
    const std::uint64_t low_high = a_low * b_high;
    const std::uint64_t high_high = a_high * b_high;
    const std::uint64_t middle =
        (low_low >> 32) + (high_low & 0xFFFFFFFF) + (low_high & 0xFFFFFFFF);
    return from_halves(high_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32),
                       (middle << 32) | (low_low & 0xFFFFFFFF));
  }

 private:
  // Bit by bit, from the dividend's highest bit; a divisor of 0 gives all ones, as no caller
  // asks for it.
  static constexpr PortableUint128 divide(PortableUint128 n, PortableUint128 d,
                                          PortableUint128* remainder) {
    PortableUint128 q, r;
    for (int bit = 127; bit >= 0; --bit) {
      r = (r << 1) | ((n >> bit) & 1);
      if (r >= d) {
        r -= d;
        q |= PortableUint128{1} << bit;
      }
    }
    *remainder = r;
    return q;
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

class PortableInt128 {
 public:
  constexpr PortableInt128() = default;
  template <std::integral T>
  constexpr PortableInt128(T value)  // NOLINT(google-explicit-constructor): as an integer's
      : bits_(value) {}
  constexpr explicit PortableInt128(PortableUint128 bits) : bits_(bits) {}

  template <std::integral T>
  constexpr explicit operator T() const {
    return static_cast<T>(bits_.low());
  }
  constexpr PortableUint128 bits() const { return bits_; }
  constexpr bool negative() const { return (bits_.high() >> 63) != 0; }

  friend constexpr PortableInt128 operator+(PortableInt128 a, PortableInt128 b) {
    return PortableInt128(a.bits_ + b.bits_);
  }
  friend constexpr PortableInt128 operator-(PortableInt128 a, PortableInt128 b) {
    return PortableInt128(a.bits_ - b.bits_);
  }
  constexpr PortableInt128 operator-() const { return PortableInt128(-bits_); }
  friend constexpr PortableInt128 operator*(PortableInt128 a, PortableInt128 b) {
    return PortableInt128(a.bits_ * b.bits_);
  }
  friend constexpr PortableInt128 operator<<(PortableInt128 a, int n) {
    return PortableInt128(a.bits_ << n);
  }
  // Arithmetic: the sign is shifted in.
  friend constexpr PortableInt128 operator>>(PortableInt128 a, int n) {
    if (!a.negative()) return PortableInt128(a.bits_ >> n);
    return PortableInt128(~(~a.bits_ >> n));
  }
  friend constexpr bool operator==(PortableInt128 a, PortableInt128 b) {
    return a.bits_ == b.bits_;
  }
  friend constexpr bool operator<(PortableInt128 a, PortableInt128 b) {
    if (a.negative() != b.negative()) return a.negative();
    return a.bits_ < b.bits_;
  }
  friend constexpr bool operator>(PortableInt128 a, PortableInt128 b) { return b < a; }
  friend constexpr bool operator<=(PortableInt128 a, PortableInt128 b) { return !(b < a); }
  friend constexpr bool operator>=(PortableInt128 a, PortableInt128 b) { return !(a < b); }

  constexpr PortableInt128& operator+=(PortableInt128 b) { return *this = *this + b; }
  constexpr PortableInt128& operator-=(PortableInt128 b) { return *this = *this - b; }
  constexpr PortableInt128& operator++() { return *this = *this + 1; }
  constexpr PortableInt128& operator--() { return *this = *this - 1; }

 private:
  PortableUint128 bits_;
};

constexpr PortableUint128::PortableUint128(PortableInt128 value)
    : high_(value.bits().high()), low_(value.bits().low()) {}

}  // namespace runtime
