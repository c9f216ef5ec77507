// The 128-bit integers in two 64-bit halves against the compiler's own, on random operands and
// at the edges: every operation the software extended format uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "runtime/portable_int128.h"

namespace {

using runtime::PortableInt128;
using runtime::PortableUint128;
using u128 = unsigned __int128;
using i128 = __int128;

PortableUint128 portable(u128 x) {
  return PortableUint128::from_halves(static_cast<std::uint64_t>(x >> 64),
                                      static_cast<std::uint64_t>(x));
}
u128 native(PortableUint128 x) {
  return (static_cast<u128>(x.high()) << 64) | x.low();
}
u128 native(PortableInt128 x) {
  return native(x.bits());
}

TEST(PortableInt128, AgreesWithTheCompilersOwn) {
  std::mt19937_64 random(128);
  const std::uint64_t edges[] = {
      0, 1, 2, 0x7FFFFFFFFFFFFFFF, 0x8000000000000000, ~std::uint64_t{0}};
  auto operand = [&](int i) -> u128 {
    if (i < 36) return (static_cast<u128>(edges[i / 6]) << 64) | edges[i % 6];
    const int shape = static_cast<int>(random() % 3);
    const u128 x = (static_cast<u128>(random()) << 64) | random();
    return shape == 0   ? x
           : shape == 1 ? x >> (random() % 128)
                        : static_cast<u128>(random() >> (random() % 64));
  };
  for (int i = 0; i < 20000; ++i) {
    const u128 a = operand(i % 40 < 36 ? i % 36 : 99),
               b = operand((i / 36) % 36 + (i % 7 == 0 ? 0 : 99));
    const PortableUint128 pa = portable(a), pb = portable(b);
    const int n = static_cast<int>(random() % 128);
    ASSERT_EQ(native(pa + pb), a + b);
    ASSERT_EQ(native(pa - pb), a - b);
    ASSERT_EQ(native(pa * pb), a * b);
    ASSERT_EQ(native(pa ^ pb), a ^ b);
    ASSERT_EQ(native(pa | pb), a | b);
    ASSERT_EQ(native(pa & pb), a & b);
    ASSERT_EQ(native(pa << n), a << n);
    ASSERT_EQ(native(pa >> n), a >> n);
    ASSERT_EQ(native(-pa), -a);
    ASSERT_EQ(pa < pb, a < b);
    ASSERT_EQ(pa == pb, a == b);
    if (b != 0) {
      ASSERT_EQ(native(pa / pb), a / b);
      ASSERT_EQ(native(pa % pb), a % b);
    }
    const PortableInt128 sa(pa), sb(pb);
    const auto ia = static_cast<i128>(a), ib = static_cast<i128>(b);
    ASSERT_EQ(sa < sb, ia < ib);
    ASSERT_EQ(sa > sb, ia > ib);
    ASSERT_EQ(native(sa >> n), static_cast<u128>(ia >> n));
    // The product wraps, as the portable type's does: in unsigned arithmetic, where wrapping is
    // defined, the low 128 bits of a signed product are the same.
    ASSERT_EQ(native(sa * sb), static_cast<u128>(ia) * static_cast<u128>(ib));
    ASSERT_EQ(static_cast<std::int64_t>(sa), static_cast<std::int64_t>(ia));
    const auto small = static_cast<std::int64_t>(random());
    ASSERT_EQ(native(PortableInt128(small)), static_cast<u128>(static_cast<i128>(small)));
    ASSERT_EQ(native(PortableUint128(small)), static_cast<u128>(small));
  }
}

}  // namespace
