// The DOS build's double arithmetic in integer registers against the machine's own doubles, bit
// for bit, on random operands over a wide range of exponents and at the edges of rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "dos/soft_double.h"

namespace {

namespace sd = dos::soft_double;

sd::Bits bits(double x) {
  return __builtin_bit_cast(sd::Bits, x);
}

class Operands {
 public:
  // A double with a random significand and sign and an exponent within +-range; now and then a
  // significand with a run of ones or zeros at its end, where ties and carries lie.
  double next(int range) {
    std::uint64_t fraction = random_() & ((std::uint64_t{1} << 52) - 1);
    if (random_() % 4 == 0) fraction |= (std::uint64_t{1} << (random_() % 52)) - 1;
    if (random_() % 4 == 0) fraction &= ~((std::uint64_t{1} << (random_() % 52)) - 1);
    const auto exponent =
        static_cast<std::uint64_t>(1023 + static_cast<int>(random_() % (2 * range + 1)) - range);
    const std::uint64_t sign = random_() % 2 == 0 ? 0 : std::uint64_t{1} << 63;
    return __builtin_bit_cast(double, sign | (exponent << 52) | fraction);
  }
  std::uint64_t word() { return random_(); }

 private:
  std::mt19937_64 random_{53};
};

TEST(SoftDouble, AddSubtractMultiplyDivideAsTheMachine) {
  Operands operands;
  for (int i = 0; i < 200000; ++i) {
    const int range = i % 3 == 0 ? 4 : 200;
    const double a = operands.next(range), b = i % 5 == 0 ? a * 0.75 : operands.next(range);
    ASSERT_EQ(sd::add(bits(a), bits(b)), bits(a + b)) << a << " + " << b;
    ASSERT_EQ(sd::subtract(bits(a), bits(b)), bits(a - b)) << a << " - " << b;
    ASSERT_EQ(sd::multiply(bits(a), bits(b)), bits(a * b)) << a << " * " << b;
    ASSERT_EQ(sd::divide(bits(a), bits(b)), bits(a / b)) << a << " / " << b;
    ASSERT_EQ(sd::compare(bits(a), bits(b)), a < b ? -1 : a > b ? 1 : 0);
  }
}

TEST(SoftDouble, SquareRootAsTheMachine) {
  Operands operands;
  for (int i = 0; i < 100000; ++i) {
    const double a = std::fabs(operands.next(300));
    ASSERT_EQ(sd::square_root(bits(a)), bits(std::sqrt(a))) << a;
  }
  for (double a : {0.0, -0.0, 1.0, 2.0, 4.0, 140328.0, 0x1p-1000})
    EXPECT_EQ(sd::square_root(bits(a)), bits(std::sqrt(a))) << a;
}

TEST(SoftDouble, FloorAsTheMachine) {
  Operands operands;
  for (int i = 0; i < 100000; ++i) {
    const double a = operands.next(60);
    ASSERT_EQ(sd::floor(bits(a)), bits(std::floor(a))) << a;
  }
  for (double a : {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 2.5, -2.5, 0x1p52 + 1, -0x1p53, 1e300})
    EXPECT_EQ(sd::floor(bits(a)), bits(std::floor(a))) << a;
}

TEST(SoftDouble, ZerosAndConversionsAsTheMachine) {
  Operands operands;
  for (double a : {0.0, -0.0, 1.5, -2.25})
    for (double b : {0.0, -0.0, 1.5, -1.5}) {
      EXPECT_EQ(sd::add(bits(a), bits(b)), bits(a + b)) << a << " + " << b;
      EXPECT_EQ(sd::multiply(bits(a), bits(b)), bits(a * b)) << a << " * " << b;
    }
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t u = operands.word() >> (operands.word() % 64);
    const auto s = static_cast<std::int64_t>(operands.word()) >> (operands.word() % 64);
    ASSERT_EQ(sd::from_uint64(u), bits(static_cast<double>(u))) << u;
    ASSERT_EQ(sd::from_int64(s), bits(static_cast<double>(s))) << s;
    const double d = operands.next(60);
    ASSERT_EQ(sd::to_int64(bits(d)), static_cast<std::int64_t>(d)) << d;
    if (d >= 0) {
      ASSERT_EQ(sd::to_uint64(bits(d)), static_cast<std::uint64_t>(d)) << d;
    }
  }
}

}  // namespace
