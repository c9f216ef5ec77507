// The full 128-bit product of two 64-bit integers, and shifts of 128-bit integers by a variable
// count, for the significands of the software extended format.
#pragma once

#include <cstdint>

#include "runtime/portable_int128.h"

namespace runtime {

// The compiler's own 128-bit integers where it has them; on 32-bit and 16-bit x86, which have
// none, the same arithmetic in two 64-bit halves (LAVALAMP_PORTABLE_INT128 chooses it anywhere,
// for tests).
#if defined(__SIZEOF_INT128__) && !defined(LAVALAMP_PORTABLE_INT128)
using uint128 = unsigned __int128;
using int128 = __int128;
#else
using uint128 = PortableUint128;
using int128 = PortableInt128;
#endif

// In four 32 by 32-bit products.
constexpr uint128 wide_product_in_halves(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_low = a & 0xFFFFFFFF, a_high = a >> 32;
  const std::uint64_t b_low = b & 0xFFFFFFFF, b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t high_low = a_high * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t high_high = a_high * b_high;
  // The middle column: at most 3 * (2^32 - 1), no overflow.
  const std::uint64_t middle = (low_low >> 32) + (high_low & 0xFFFFFFFF) + (low_high & 0xFFFFFFFF);
  const std::uint64_t high = high_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32);
  const std::uint64_t low = (middle << 32) | (low_low & 0xFFFFFFFF);
  return (static_cast<uint128>(high) << 64) | low;
}

constexpr uint128 wide_product(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__) && !defined(LAVALAMP_PORTABLE_INT128) && \
    (defined(__x86_64__) || defined(__aarch64__))
  return static_cast<uint128>(a) * b;  // one instruction on a 64-bit processor
#else
  // Where the 128-bit multiplication is a library call (WebAssembly's 64-bit multiply gives only
  // the low half), the four products inline are faster.
  return wide_product_in_halves(a, b);
#endif
}

// The high 64 bits of the product: a * b / 2^64, rounded down.
constexpr std::uint64_t high_product(std::uint64_t a, std::uint64_t b) {
  return static_cast<std::uint64_t>(wide_product(a, b) >> 64);
}

// x * 2^n and x / 2^n rounded down, for 0 <= n < 128. In 64-bit halves: a 128-bit shift by a
// variable count is a library call on WebAssembly. Without a branch below 64, where the count
// varies from one operation to the next.
constexpr uint128 shift_left(uint128 x, int n) {
  const auto high = static_cast<std::uint64_t>(x >> 64), low = static_cast<std::uint64_t>(x);
  if (n >= 64) return static_cast<uint128>(low << (n - 64)) << 64;
  const std::uint64_t carried = (low >> 1) >> (63 - n);  // low >> (64 - n), also for n = 0
  return (static_cast<uint128>((high << n) | carried) << 64) | (low << n);
}

constexpr uint128 shift_right(uint128 x, int n) {
  const auto high = static_cast<std::uint64_t>(x >> 64), low = static_cast<std::uint64_t>(x);
  if (n >= 64) return high >> (n - 64);
  const std::uint64_t carried = (high << 1) << (63 - n);  // high << (64 - n), also for n = 0
  return (static_cast<uint128>(high >> n) << 64) | (low >> n) | carried;
}

}  // namespace runtime
