// runtime::Extended against the x87 unit itself, on many random operands: every operation and
// conversion bit for bit, sqrt bit for bit, sin and cos within the error measured here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/extended.h"
#include "runtime/extended_math.h"
#include "runtime/math.h"

namespace {

using runtime::Extended;
using runtime::uint128;

static_assert(std::numeric_limits<long double>::digits == 64, "the x87's extended format");

// The x87 register format: 64-bit significand with its leading bit, then sign and 15-bit
// exponent biased by 16383.
long double to_x87(Extended e) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t significand = e.significand();
  const std::uint16_t top = static_cast<std::uint16_t>((e.negative() ? 0x8000 : 0) |
                                                       (e.is_zero() ? 0 : e.exponent() + 16383));
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &top, 2);
  long double x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

Extended from_x87(long double x) {
  std::uint64_t significand;
  std::uint16_t top;
  std::memcpy(&significand, &x, 8);
  std::memcpy(&top, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
  return Extended::from_parts((top & 0x8000) != 0, (top & 0x7FFF) - 16383, significand);
}

// The 10 bytes the x87 stores, compared: the sign of a zero counts.
bool same_bits(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0;
}

std::string show(long double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%La", x);
  return text;
}

// Units in the last place between two non-zero values of one sign: consecutive 64-bit
// significands of one exponent, and the step from one exponent to the next, are one apart.
std::int64_t ulps_apart(Extended a, Extended b) {
  const auto place = [](Extended e) {
    return static_cast<runtime::int128>(e.exponent()) * (runtime::int128{1} << 63) +
           (e.significand() - (std::uint64_t{1} << 63));
  };
  const runtime::int128 difference = place(a) - place(b);
  return static_cast<std::int64_t>(difference < 0 ? -difference : difference);
}

// --- random operands, in families that each reach a different path ---

enum class Family { Full, ShortDivisor, FromDoubles, Cancelling, FarApart, NearHalfway, Integers };

struct OperandFamily {
  Family family;
  const char* name;
};

void PrintTo(const OperandFamily& f, std::ostream* os) {
  *os << f.name;
}

class Operands {
 public:
  explicit Operands(Family family) : family_(family) {}

  std::pair<Extended, Extended> next() {
    switch (family_) {
      case Family::Full:
        return {full(-70, 70), full(-70, 70)};
      case Family::ShortDivisor: {
        // Divisors of at most 32 significant bits, as every integer the program divides by.
        const Extended b = full(-20, 20);
        return {full(-70, 70),
                Extended::from_parts(b.negative(), b.exponent(), b.significand() & ~0xFFFFFFFFull)};
      }
      case Family::FromDoubles:
        return {Extended(finite_double()), Extended(finite_double())};
      case Family::Cancelling: {
        // Magnitudes a few units apart, or one binade apart, and opposite signs.
        const Extended a = full(-10, 10);
        const std::uint64_t significand =
            (a.significand() + static_cast<std::uint64_t>(random_() % 7) - 3) | (1ull << 63);
        const int exponent = a.exponent() + static_cast<int>(random_() % 3) - 1;
        return {a, Extended::from_parts(!a.negative(), exponent, significand)};
      }
      case Family::FarApart: {
        // Exponents 60 to 140 apart: the smaller one's bits fall below the guard bits.
        const Extended a = full(-5, 5);
        const Extended b = full(-5, 5);
        const int distance = 60 + static_cast<int>(random_() % 81);
        return {a, Extended::from_parts(b.negative(), a.exponent() - distance, b.significand())};
      }
      case Family::NearHalfway: {
        // A smaller operand of few bits 62 to 67 places below a larger one of few bits: the
        // sum or difference lies at or next to half-way between two significands, and only
        // the bits below the guard bits tell which way it rounds.
        const auto sparse = [this](int bits) {
          return (1ull << 63) | (random_() & ((1ull << bits) - 1)) |
                 ((random_() % 4) << (61 - random_() % 3));
        };
        const Extended a =
            Extended::from_parts((random_() & 1) != 0, static_cast<int>(random_() % 11) - 5,
                                 (random_() & 1) != 0 ? sparse(3) : random_() | (1ull << 63));
        const int distance = 62 + static_cast<int>(random_() % 6);
        return {a, Extended::from_parts((random_() & 1) != 0, a.exponent() - distance, sparse(3))};
      }
      case Family::Integers:
        return {Extended(integer()), Extended(integer())};
    }
    return {};
  }

  std::mt19937_64& random() { return random_; }

  Extended full(int min_exponent, int max_exponent) {
    const int exponent =
        min_exponent + static_cast<int>(random_() % (max_exponent - min_exponent + 1));
    return Extended::from_parts((random_() & 1) != 0, exponent, random_() | (1ull << 63));
  }

  double finite_double() {
    for (;;) {
      const std::uint64_t bits = random_();
      if (((bits >> 52) & 0x7FF) == 0x7FF) continue;  // no infinities, no NaNs
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
  }

 private:
  int integer() {
    const auto magnitude = static_cast<int>(random_() % 70000);
    return (random_() & 1) != 0 ? -magnitude : magnitude;
  }

  Family family_;
  std::mt19937_64 random_{20240101};
};

class ExtendedOperations : public ::testing::TestWithParam<OperandFamily> {};

TEST_P(ExtendedOperations, AddSubtractMultiplyDivideAndCompareAsTheX87) {
  Operands operands(GetParam().family);
  int failures = 0;
  for (int i = 0; i < 200000 && failures < 10; ++i) {
    const auto [a, b] = operands.next();
    const long double x = to_x87(a), y = to_x87(b);
    const auto check = [&](const char* operation, long double x87, Extended software) {
      if (!same_bits(x87, to_x87(software)) && failures++ < 10)
        ADD_FAILURE() << show(x) << " " << operation << " " << show(y) << ": x87 " << show(x87)
                      << ", software " << show(to_x87(software));
    };
    check("+", x + y, a + b);
    check("-", x - y, a - b);
    check("*", x * y, a * b);
    if (!b.is_zero()) check("/", x / y, a / b);
    if ((x < y) != (a < b) || (x == y) != (a == b) || (x >= y) != (a >= b))
      if (failures++ < 10) ADD_FAILURE() << "comparing " << show(x) << " with " << show(y);
  }
  EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Families, ExtendedOperations,
                         ::testing::Values(OperandFamily{Family::Full, "Full"},
                                           OperandFamily{Family::ShortDivisor, "ShortDivisor"},
                                           OperandFamily{Family::FromDoubles, "FromDoubles"},
                                           OperandFamily{Family::Cancelling, "Cancelling"},
                                           OperandFamily{Family::FarApart, "FarApart"},
                                           OperandFamily{Family::NearHalfway, "NearHalfway"},
                                           OperandFamily{Family::Integers, "Integers"}),
                         [](const ::testing::TestParamInfo<OperandFamily>& info) {
                           return info.param.name;
                         });

TEST(ExtendedDivision, ByAPowerOfTwoIsTheX87s) {
  // Such a divisor (a bandwidth of 8, say) only moves the exponent.
  std::mt19937_64 random(31);
  int failures = 0;
  for (int i = 0; i < 100000; ++i) {
    const Extended a = Extended::from_parts(
        (random() & 1) != 0, static_cast<int>(random() % 41) - 20, random() | (1ull << 63));
    const Extended b =
        Extended::from_parts((random() & 1) != 0, static_cast<int>(random() % 41) - 20, 1ull << 63);
    const long double x87 = to_x87(a) / to_x87(b);
    if (!same_bits(x87, to_x87(a / b)) && failures++ < 10)
      ADD_FAILURE() << show(to_x87(a)) << " / " << show(to_x87(b));
  }
  for (const int bandwidth : {1, -1, 2, 8, -8, 1024, 16384, -32768})
    for (const double root : {0.0, -0.0, 1.0, 3.0, 375.60085197989446, 0x1p-30})
      EXPECT_TRUE(same_bits(static_cast<long double>(root) / bandwidth,
                            to_x87(Extended(root) / Extended(bandwidth))))
          << root << " / " << bandwidth;
  EXPECT_EQ(failures, 0);
}

TEST(ExtendedZeros, CarryTheirSignsAsTheX87) {
  const long double values[] = {0.0L, -0.0L, 1.0L, -1.0L, 5.0L, -5.0L};
  for (const long double x : values)
    for (const long double y : values) {
      const Extended a = from_x87(x), b = from_x87(y);
      EXPECT_TRUE(same_bits(x + y, to_x87(a + b))) << show(x) << " + " << show(y);
      EXPECT_TRUE(same_bits(x - y, to_x87(a - b))) << show(x) << " - " << show(y);
      EXPECT_TRUE(same_bits(x * y, to_x87(a * b))) << show(x) << " * " << show(y);
      if (y != 0) {
        EXPECT_TRUE(same_bits(x / y, to_x87(a / b))) << show(x) << " / " << show(y);
      }
    }
  EXPECT_EQ(Extended(0.0), Extended(-0.0));
  EXPECT_FALSE(Extended(0.0) < Extended(-0.0));
}

TEST(ExtendedConversions, FromDoublesAndIntegersExactly) {
  Operands operands(Family::FromDoubles);
  for (int i = 0; i < 200000; ++i) {
    const double d = operands.finite_double();
    ASSERT_TRUE(same_bits(static_cast<long double>(d), to_x87(Extended(d)))) << d;
  }
  for (const double d : {0.0, -0.0, std::numeric_limits<double>::denorm_min(),
                         -std::numeric_limits<double>::min(), std::numeric_limits<double>::max()})
    EXPECT_TRUE(same_bits(static_cast<long double>(d), to_x87(Extended(d)))) << d;
  for (const int n : {0, 1, -1, 7, 319, -32768, 32767, std::numeric_limits<int>::min(),
                      std::numeric_limits<int>::max()})
    EXPECT_TRUE(same_bits(static_cast<long double>(n), to_x87(Extended(n)))) << n;
}

TEST(ExtendedConversions, ToDoubleRoundsToNearestEvenAsTheX87Stores) {
  Operands operands(Family::Full);
  for (int i = 0; i < 300000; ++i) {
    // Normal, subnormal and beyond a double's range; every fifth one a tie or next to one.
    Extended e = operands.full(-1110, 1030);
    if (i % 5 == 0) {
      const std::uint64_t near_tie =
          (e.significand() & ~0x7FFull) | 0x400 | (operands.random()() % 3 == 0 ? 1 : 0);
      e = Extended::from_parts(e.negative(), e.exponent(), near_tie);
    }
    const double x87 = static_cast<double>(to_x87(e));  // FSTP to a double
    const double software = static_cast<double>(e);
    ASSERT_EQ(std::memcmp(&x87, &software, sizeof software), 0)
        << show(to_x87(e)) << ": x87 " << x87 << ", software " << software;
  }
}

TEST(ExtendedConversions, TruncatesToTheLow32BitsAsTheX87) {
  Operands operands(Family::Full);
  for (int i = 0; i < 200000; ++i) {
    const Extended e = operands.full(-2, 66);
    ASSERT_EQ(runtime::truncate_to_int32(e), runtime::truncate_to_int32(to_x87(e)))
        << show(to_x87(e));
  }
  for (const long double x : {0.0L, -0.0L, 0.75L, -0.75L, 62.999L, -62.999L, 9223372036854775807.0L,
                              -9223372036854775808.0L, 9223372036854775808.0L})
    EXPECT_EQ(runtime::truncate_to_int32(from_x87(x)), runtime::truncate_to_int32(x)) << show(x);
}

TEST(WideProduct, InHalvesIsTheFullProduct) {
  // The multiplication of the WebAssembly build, checked here against the 64-bit processor's.
  std::mt19937_64 random(5);
  for (int i = 0; i < 1000000; ++i) {
    std::uint64_t a = random(), b = random();
    if (i % 4 == 0) a |= 0xFFFFFFFF00000000ull;  // carries through the middle column
    if (i % 8 == 0) b = ~std::uint64_t{0} - (b & 0xFF);
    ASSERT_TRUE(runtime::wide_product_in_halves(a, b) == static_cast<uint128>(a) * b)
        << a << " * " << b;
  }
  static_assert(runtime::wide_product_in_halves(~0ull, ~0ull) ==
                static_cast<uint128>(~0ull) * ~0ull);
}

TEST(WideShifts, InHalvesAreTheFullShifts) {
  std::mt19937_64 random(6);
  for (int i = 0; i < 20000; ++i) {
    const uint128 x = (static_cast<uint128>(random()) << 64) | random();
    for (int n = 0; n < 128; n += 1 + i % 3) {
      ASSERT_TRUE(runtime::shift_left(x, n) == x << n) << n;
      ASSERT_TRUE(runtime::shift_right(x, n) == x >> n) << n;
    }
  }
}

// --- the functions ---

long double x87_sqrt(double x) {
  long double r = x;
  __asm__("fsqrt" : "+t"(r));
  return r;
}

long double x87_sin(double x) {
  long double r = x;
  __asm__("fsin" : "+t"(r));
  return r;
}

long double x87_cos(double x) {
  long double r = x;
  __asm__("fcos" : "+t"(r));
  return r;
}

TEST(ExtendedSqrt, IsTheX87sForEverySquaredDistanceOfTheField) {
  // Every d2 the field can form: up to 318^2 + 198^2.
  for (int d2 = 0; d2 <= 318 * 318 + 198 * 198; ++d2)
    ASSERT_TRUE(same_bits(x87_sqrt(d2), to_x87(runtime::extended_sqrt(d2)))) << d2;
}

TEST(ExtendedSqrt, IsTheX87sForRandomDoubles) {
  Operands operands(Family::FromDoubles);
  for (int i = 0; i < 500000; ++i) {
    const double x = std::fabs(operands.finite_double());
    ASSERT_TRUE(same_bits(x87_sqrt(x), to_x87(runtime::extended_sqrt(x)))) << x;
  }
  EXPECT_TRUE(same_bits(x87_sqrt(-0.0), to_x87(runtime::extended_sqrt(-0.0))));
  EXPECT_TRUE(same_bits(x87_sqrt(0x1p-1074), to_x87(runtime::extended_sqrt(0x1p-1074))));
}

TEST(ExtendedSqrt, IsTheX87sWhereTheRootLiesNextToHalfway) {
  // Integers whose root lies within 2^-30 of half-way between two 64-bit significands, found by
  // search: the double root's residual cannot round them, the exact root must.
  for (const double x : {765654153.0, 1322123971.0, 1353961365.0, 1903266539.0}) {
    EXPECT_TRUE(same_bits(x87_sqrt(x), to_x87(runtime::extended_sqrt(x)))) << x;
    EXPECT_TRUE(same_bits(x87_sqrt(x * 0x1p-60), to_x87(runtime::extended_sqrt(x * 0x1p-60)))) << x;
  }
}

// The x87's sine and cosine are not correctly rounded: about one result in a hundred is one
// unit off the 64-bit rounding of the function they approximate, which the software one is
// within about 2^-14 units. Measured here: the share of results the two give alike, and the
// largest difference, which must be one unit.
struct ArgumentRange {
  const char* name;
  double low, high;
  double least_share_alike;
};

void PrintTo(const ArgumentRange& r, std::ostream* os) {
  *os << r.name << " [" << r.low << ", " << r.high << ")";
}

class ExtendedSineCosine : public ::testing::TestWithParam<ArgumentRange> {};

TEST_P(ExtendedSineCosine, AreWithinOneUnitOfTheX87s) {
  const ArgumentRange& range = GetParam();
  std::mt19937_64 random(77);
  std::uniform_real_distribution<double> argument(range.low, range.high);
  int alike = 0, total = 0;
  std::int64_t largest = 0;
  for (int i = 0; i < 200000; ++i) {
    const double x = (i & 2) != 0 ? -argument(random) : argument(random);
    const bool cosine = (i & 1) != 0;
    const Extended x87 = from_x87(cosine ? x87_cos(x) : x87_sin(x));
    const Extended software = cosine ? runtime::extended_cos(x) : runtime::extended_sin(x);
    ASSERT_EQ(x87.negative(), software.negative()) << x;
    const std::int64_t apart = ulps_apart(x87, software);
    ASSERT_LE(apart, 1) << (cosine ? "cos(" : "sin(") << x << "): x87 " << show(to_x87(x87))
                        << ", software " << show(to_x87(software));
    largest = std::max(largest, apart);
    alike += apart == 0;
    ++total;
  }
  const double share = static_cast<double>(alike) / total;
  RecordProperty("share_alike", std::to_string(share));
  std::printf("%s: %.4f alike, largest difference %lld unit\n", range.name, share,
              static_cast<long long>(largest));
  EXPECT_GE(share, range.least_share_alike);
}

INSTANTIATE_TEST_SUITE_P(Ranges, ExtendedSineCosine,
                         ::testing::Values(ArgumentRange{"Means", 0.0, 1.0, 0.98},
                                           ArgumentRange{"Ramp", 0.0, 6.2831853, 0.98},
                                           ArgumentRange{"Waves", 0.0, 375.0, 0.98},
                                           ArgumentRange{"SmallArguments", 0.0, 0x1p-7, 0.99},
                                           ArgumentRange{"TinyArguments", 0x1p-40, 0x1p-20, 0.999},
                                           ArgumentRange{"FarArguments", 1e3, 1e9, 0.98}),
                         [](const ::testing::TestParamInfo<ArgumentRange>& info) {
                           return info.param.name;
                         });

TEST(ExtendedSineCosine, OfZeroKeepTheSignAndGiveOne) {
  EXPECT_TRUE(same_bits(x87_sin(-0.0), to_x87(runtime::extended_sin(-0.0))));
  EXPECT_TRUE(same_bits(x87_sin(0.0), to_x87(runtime::extended_sin(0.0))));
  EXPECT_TRUE(same_bits(x87_cos(-0.0), to_x87(runtime::extended_cos(-0.0))));
}

TEST(ExtendedSineCosine, NearMultiplesOfPiOverTwoFollowTheX87sReduction) {
  // Next to a multiple of pi/2 the x87's 66-bit pi/2 decides the result's leading bits: the
  // doubles nearest k pi/2 for every k up to 240 (arguments up to 377).
  int alike = 0, total = 0;
  for (int k = 1; k <= 240; ++k) {
    const double centre = k * 1.5707963267948966;
    double x = std::nextafter(std::nextafter(centre, 0.0), 0.0);
    for (int i = 0; i < 5; ++i, x = std::nextafter(x, 1e9)) {
      for (const bool cosine : {false, true}) {
        const Extended x87 = from_x87(cosine ? x87_cos(x) : x87_sin(x));
        const Extended software = cosine ? runtime::extended_cos(x) : runtime::extended_sin(x);
        ASSERT_EQ(x87.negative(), software.negative()) << x;
        ASSERT_LE(ulps_apart(x87, software), 1) << (cosine ? "cos(" : "sin(") << x << ")";
        alike += ulps_apart(x87, software) == 0;
        ++total;
      }
    }
  }
  EXPECT_GE(alike, total * 98 / 100);
}

TEST(ExtendedSineCosine, AreTheFullSumsWhereverTheQuickOneIsTried) {
  // Reduced arguments from 2^-7 up are first summed with fewer wide products and kept only where
  // that sum's rounding cannot differ from the full one's. Arguments whose quick sum lies within
  // 2^-77 of a rounding half-way point (found with a smaller margin than the one used), then a
  // random sweep.
  for (const double x :
       {2.5235490880900255,   3.1786160922049764,   0.14702402047143248, 0.50808963687436659,
        0.61777517555700578,  0.25741615797135864,  0.16386666615166376, 0.45926648559399219,
        -231.92381206845278,  340.3863199859577,    -13.411275277585924, 2.5408655405201017,
        374.72441841254295,   -0.61805527887666323, 237.52469948644062,  -126.78972221914167,
        1.0170360745567368,   304.36939333227696,   -5.0321830998921264, 50.72508476492731,
        -15814589.179731309,  -111917455.96894121,  -1.0628874450761014, 22.962802336911363,
        -0.038431347943376895}) {
    EXPECT_TRUE(
        same_bits(to_x87(runtime::extended_sin(x)), to_x87(runtime::extended_sin_in_full(x))))
        << "sin(" << x << ")";
    EXPECT_TRUE(
        same_bits(to_x87(runtime::extended_cos(x)), to_x87(runtime::extended_cos_in_full(x))))
        << "cos(" << x << ")";
  }
  std::mt19937_64 random(78);
  std::uniform_real_distribution<double> argument(0.0, 400.0);
  int failures = 0;
  for (int i = 0; i < 1000000; ++i) {
    const double x = (i & 2) != 0 ? -argument(random) : argument(random);
    const bool cosine = (i & 1) != 0;
    const Extended quick = cosine ? runtime::extended_cos(x) : runtime::extended_sin(x);
    const Extended full =
        cosine ? runtime::extended_cos_in_full(x) : runtime::extended_sin_in_full(x);
    if (!same_bits(to_x87(quick), to_x87(full)) && failures++ < 10)
      ADD_FAILURE() << (cosine ? "cos(" : "sin(") << x << ")";
  }
  EXPECT_EQ(failures, 0);
}

// --- a whole field, step by step ---

// The field's formula for every pixel with both arithmetics side by side, comparing every rounded
// step. The argument of each wave comes from exact operations only and must be the same; a wave
// may be the x87's one unit off; the sums and means then rarely differ in their last place, and
// the colour indices never.
struct FieldSteps {
  int points;
  std::int16_t bandwidth;
};

void PrintTo(const FieldSteps& f, std::ostream* os) {
  *os << f.points << " points, bandwidth " << f.bandwidth;
}

class ExtendedField : public ::testing::TestWithParam<FieldSteps> {};

TEST_P(ExtendedField, RoundsEveryStepAsTheX87WithinItsSinesAndCosines) {
  const FieldSteps& f = GetParam();
  std::mt19937 random(static_cast<unsigned>(f.points));
  struct Point {
    int x, y;
    bool is_sine;
  };
  std::vector<Point> points(f.points);
  for (Point& p : points)
    p = {static_cast<int>(random() % 319), static_cast<int>(random() % 199), (random() & 1) != 0};
  long waves = 0, waves_apart = 0, sums_apart = 0, means_apart = 0;
  for (int y = 0; y < 199; ++y)
    for (int x = 0; x < 319; ++x) {
      double x87_sum = 0.0, software_sum = 0.0;
      for (const Point& p : points) {
        const int d2 = (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y);
        const auto x87_argument = static_cast<double>(x87_sqrt(d2) / f.bandwidth);
        const auto software_argument =
            static_cast<double>(runtime::extended_sqrt(d2) / Extended(f.bandwidth));
        ASSERT_EQ(std::memcmp(&x87_argument, &software_argument, sizeof(double)), 0)
            << "argument at (" << x << ", " << y << ")";
        const long double x87_wave = p.is_sine ? x87_sin(x87_argument) : x87_cos(x87_argument);
        const Extended software_wave = p.is_sine ? runtime::extended_sin(software_argument)
                                                 : runtime::extended_cos(software_argument);
        if (!same_bits(x87_wave, to_x87(software_wave))) {
          ASSERT_LE(ulps_apart(from_x87(x87_wave), software_wave), 1);
          ++waves_apart;
        }
        x87_sum = static_cast<double>(x87_sum + x87_wave);
        software_sum = static_cast<double>(Extended(software_sum) + software_wave);
        sums_apart += x87_sum != software_sum;
        ++waves;
      }
      const auto x87_mean = static_cast<double>(x87_sum / f.points);
      const auto software_mean = static_cast<double>(Extended(software_sum) / Extended(f.points));
      means_apart += x87_mean != software_mean;
      const std::int32_t x87_index = runtime::truncate_to_int32(x87_sin(x87_mean) * 128.0L);
      const std::int32_t software_index =
          runtime::truncate_to_int32(runtime::extended_sin(software_mean) * Extended(128.0));
      ASSERT_EQ(std::abs(x87_index), std::abs(software_index)) << "at (" << x << ", " << y << ")";
    }
  std::printf(
      "%d points, bandwidth %d: %ld waves, %ld one unit apart, %ld sums and %ld of 63481 "
      "means apart, no index\n",
      f.points, f.bandwidth, waves, waves_apart, sums_apart, means_apart);
  EXPECT_LE(waves_apart, waves / 50);
  EXPECT_LE(sums_apart, waves / 5000);
  EXPECT_LE(means_apart, 63481 / 1000);
}

INSTANTIATE_TEST_SUITE_P(Fields, ExtendedField,
                         ::testing::Values(FieldSteps{10, 8}, FieldSteps{10, 1}, FieldSteps{30, -5},
                                           FieldSteps{5, 32767}),
                         [](const ::testing::TestParamInfo<FieldSteps>& info) {
                           const FieldSteps& f = info.param;
                           return std::to_string(f.points) + "points_bandwidth" +
                                  (f.bandwidth < 0 ? "minus" + std::to_string(-f.bandwidth)
                                                   : std::to_string(f.bandwidth));
                         });

}  // namespace
