#include "runtime/extended_math.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace runtime {

namespace {

// The root of any double, exactly: the floor of the root of a 128-bit integer, settled by its
// residual.
Extended exact_sqrt(double x) {
  const Extended e(x);
  if (e.is_zero()) return e;
  // x = s * 2^(exponent - 63). N = s * 2^k, with k making the remaining power of two even, lies
  // in [2^126, 2^128), so that floor(sqrt(N)) is a 64-bit significand.
  const std::int32_t exponent = e.exponent();
  const int k = (exponent & 1) != 0 ? 64 : 63;
  const uint128 n = k == 64 ? static_cast<uint128>(e.significand()) << 64
                            : static_cast<uint128>(e.significand()) << 63;
  const std::int32_t result_exponent = 63 + (exponent - 63 - k) / 2;

  // The double square root is within 2^10 of sqrt(N). One Newton step from it, its correction
  // computed in doubles to about 2^-40, gives floor(sqrt(N)) but where the root lies that close
  // to a whole number; the exact residual settles those.
  const double estimate =
      std::sqrt(static_cast<double>(e.significand()) * (k == 64 ? 0x1p64 : 0x1p63));
  const std::uint64_t y =
      estimate >= 0x1p64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(estimate);
  const auto residual = static_cast<int128>(n - wide_product(y, y));
  const double residual_approximately =
      static_cast<double>(static_cast<std::int64_t>(residual >> 64)) * 0x1p64 +
      static_cast<double>(static_cast<std::uint64_t>(residual));
  // |step| < 2^11: shifted up, truncation rounds it down.
  const double step = residual_approximately / (2.0 * static_cast<double>(y)) + 0x1p12;
  int128 r = static_cast<int128>(y) + static_cast<std::int64_t>(step) - (std::int64_t{1} << 12);
  if (r > static_cast<int128>(~std::uint64_t{0})) r = ~std::uint64_t{0};

  // n - r^2 in [0, 2r] makes r the floor of the root.
  int128 remainder = static_cast<int128>(
      n - wide_product(static_cast<std::uint64_t>(r), static_cast<std::uint64_t>(r)));
  while (remainder < 0) {
    remainder += 2 * r - 1;
    --r;
  }
  while (remainder > 2 * r) {
    ++r;
    remainder -= 2 * r - 1;
  }
  // The root lies above r + 1/2 exactly when n > r^2 + r; it is never exactly half-way. The
  // significand cannot carry out: sqrt(N) < 2^64 - 2^10.
  const auto significand = static_cast<std::uint64_t>(r) + (remainder > r ? 1 : 0);
  return Extended::from_parts(false, result_exponent, significand);
}

}  // namespace

// The double root y of a positive normal x, correctly rounded to 53 bits, is within half its
// last place of the root; its residual, small enough for 64-bit integers, gives the 11 bits
// beyond it and the rounding, but where the root lies too close to half-way between two 64-bit
// significands to tell in doubles (about one root in 2^30), which the exact root settles.
Extended extended_sqrt(double x) {
  const auto bits = __builtin_bit_cast(std::uint64_t, x);
  const auto biased = static_cast<std::int32_t>(bits >> 52);  // 0 for +0 and subnormals
  if (biased == 0 || biased >= 0x7FF) return exact_sqrt(x);   // and the negative ones
  // x = m * 2^q with an even q: m in [2^52, 2^54).
  std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  std::int32_t q = biased - 1075;
  if ((q & 1) != 0) {
    m <<= 1;
    --q;
  }
  // With M = m * 2^52 in [2^104, 2^106), sqrt(x) = sqrt(M) * 2^(q/2 - 26) and y = r * 2^(q/2 - 26)
  // for the integer r nearest sqrt(M), in [2^52, 2^53], unless y rounded up to a power of two.
  const double y = std::sqrt(x);
  const auto y_bits = __builtin_bit_cast(std::uint64_t, y);
  if (static_cast<std::int32_t>(y_bits >> 52) - 1075 != q / 2 - 26) return exact_sqrt(x);
  const std::uint64_t r = (y_bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  // M - r^2 = (sqrt(M) - r)(sqrt(M) + r), at most 2^53 in magnitude: the low 64 bits hold it.
  const auto residual = static_cast<std::int64_t>((m << 52) - r * r);
  // The 64-bit significand is the root of M * 2^22, r * 2^11 + d with
  // d = 2^11 (sqrt(M) - r) = 2^11 residual / (sqrt(M) + r), |d| <= 2^10. Taking 2r for the sum
  // and rounding the quotient are each off by at most 2^-53 of d, so that the d + 1/2 formed
  // here is within 2^-41 of the true one.
  const double half_up = static_cast<double>(residual) * 0x1p10 / static_cast<double>(r) + 0.5;
  const double whole = std::floor(half_up);
  const double fraction = half_up - whole;
  if (fraction < 0x1p-30 || fraction > 1 - 0x1p-30) return exact_sqrt(x);
  const std::uint64_t significand =
      (r << 11) + static_cast<std::uint64_t>(static_cast<std::int64_t>(whole));
  if ((significand >> 63) == 0) return exact_sqrt(x);  // never, as sqrt(M) >= 2^52
  return Extended::from_parts(false, q / 2 + 26, significand);
}

namespace {

// The x87 reduces the arguments of FSIN and FCOS by multiples of pi/2 taken to 66 bits,
// C90FDAA22168C234Ch * 2^-67, not by pi/2 itself: as a fixed-point number with 65 bits after the
// point, the integer 3243F6A8885A308D3h.
constexpr uint128 half_pi_66 = (uint128{0x3} << 64) | 0x243F6A8885A308D3;
constexpr std::uint64_t half_pi_66_low = 0x243F6A8885A308D3;
constexpr std::uint64_t half_pi_66_high = 0x3;

// Reduced arguments at or above 1/128 start from the nearest j / 64 of a table.
constexpr int table_steps_per_unit = 64;
constexpr int table_entries = 51;  // j / 64 up to pi/4

// sin and cos at j / 64 as fixed-point fractions with 128 bits after the point.
struct SineCosine {
  uint128 sine;
  uint128 cosine;
};

// Their Taylor series in fixed point with 120 bits after the point, good to about 2^-118.
constexpr SineCosine table_entry(int j) {
  uint128 term = uint128{1} << 120;  // x^k / k!, from k = 0
  uint128 sine = 0;
  uint128 cosine = 0;
  for (int k = 0; term != 0; ++k) {
    uint128& sum = k % 2 == 0 ? cosine : sine;
    sum = (k / 2) % 2 == 0 ? sum + term : sum - term;
    term = term * static_cast<unsigned>(j) / static_cast<unsigned>(table_steps_per_unit * (k + 1));
  }
  return {sine << 8, cosine << 8};
}

constexpr std::array<SineCosine, table_entries> make_table() {
  std::array<SineCosine, table_entries> table{};
  for (int j = 1; j < table_entries; ++j) table[j] = table_entry(j);
  return table;
}

constexpr std::array<SineCosine, table_entries> table = make_table();

// The two series of a small t in z = t^2, z < 2^-14, given as z * 2^77:
//   w = 1 - sin(t) / t = z/6 - z^2/120 + z^3/5040 - z^4/362880, as w * 2^79, to about 2^-78;
//   d = z/2 - (1 - cos(t)) = z^2/24 - z^3/720 + z^4/40320, as d * 2^94, to about 2^-92.
// Each fixed-point step keeps 64 significant bits; the smallest terms are summed in doubles.
struct SmallSeries {
  std::uint64_t w_79;
  std::uint64_t d_94;
};

constexpr std::uint64_t sixth_66 = static_cast<std::uint64_t>(((uint128{1} << 66) + 3) / 6);
constexpr std::uint64_t twenty_fourth_68 =
    static_cast<std::uint64_t>(((uint128{1} << 68) + 12) / 24);

[[gnu::always_inline]] inline SmallSeries small_series(std::uint64_t z_77) {
  const double z = static_cast<double>(z_77) * 0x1p-77;
  const double w_tail = 1.0 / 120 - z * (1.0 / 5040 - z / 362880);  // ~2^-6.9
  const double d_tail = 1.0 / 720 - z / 40320;                      // ~2^-9.5
  const auto w_tail_70 = static_cast<std::uint64_t>(w_tail * 0x1p70);
  const auto d_tail_73 = static_cast<std::uint64_t>(d_tail * 0x1p73);
  const std::uint64_t w_factor_66 = sixth_66 - (high_product(z_77, w_tail_70) >> 17);
  const std::uint64_t d_factor_68 = twenty_fourth_68 - (high_product(z_77, d_tail_73) >> 18);
  const std::uint64_t z_squared_90 = high_product(z_77, z_77);
  return {high_product(z_77, w_factor_66), high_product(z_squared_90, d_factor_68)};
}

// sin or cos of r = significand * 2^(exponent - 63), 0 < r < 2^-7.
Extended small_sine(std::uint64_t significand, std::int32_t exponent) {
  const uint128 r_squared = wide_product(significand, significand);
  const int z_shift = 49 - 2 * exponent;  // r^2 * 2^77
  const std::uint64_t z_77 =
      z_shift >= 128 ? 0 : static_cast<std::uint64_t>(shift_right(r_squared, z_shift));
  const SmallSeries series = small_series(z_77);
  // r (1 - w), with r's significand at bits 127..64.
  const uint128 m =
      (static_cast<uint128>(significand) << 64) - (wide_product(significand, series.w_79) >> 15);
  return Extended::rounded(false, exponent, m);
}

Extended small_cosine(std::uint64_t significand, std::int32_t exponent) {
  // Up to 2^-32, 1 - r^2/2 lies within half a unit of the last place below 1.
  if (exponent < -32 || (exponent == -32 && significand == std::uint64_t{1} << 63))
    return Extended(1);
  const uint128 r_squared = wide_product(significand, significand);
  const std::uint64_t z_77 = static_cast<std::uint64_t>(shift_right(r_squared, 49 - 2 * exponent));
  const SmallSeries series = small_series(z_77);
  // 1 - cos(r) = r^2/2 - d with 128 bits after the point; r^2/2 is exact, and d, however small,
  // is never 0, so that the rounding never sees a false tie.
  const uint128 d = series.d_94 != 0 ? static_cast<uint128>(series.d_94) << 34 : 1;
  const uint128 one_minus_cosine = shift_right(r_squared, -2 * exponent - 1) - d;
  return Extended::rounded(false, -1, uint128{0} - one_minus_cosine);
}

// sin or cos of r = u * 2^-65, 2^-7 <= r <= pi/4, from the table: with a = j/64, t = r - a,
// c = 1 - cos(t) and sin(t) = t (1 - w),
//   sin(a + t) = sin(a) - sin(a) c + cos(a) t (1 - w)
//   cos(a + t) = cos(a) - cos(a) c - sin(a) t (1 - w).
// The sum f has 128 bits after the point. TableStep holds what both ways of forming it share.
struct TableStep {
  int j;
  bool add_qt;                // whether q t (1 - w) is added to p or taken from it
  std::uint64_t t_magnitude;  // |t| * 2^65, at most 2^58
  uint128 t_squared;          // t^2 * 2^130
};

TableStep table_step(uint128 u, bool cosine) {
  const auto j = static_cast<int>((u + (uint128{1} << 58)) >> 59);
  const auto t = static_cast<std::int64_t>(static_cast<int128>(u) - (static_cast<int128>(j) << 59));
  const std::uint64_t t_magnitude =
      t < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(t) : static_cast<std::uint64_t>(t);
  return {j, cosine == (t < 0), t_magnitude, wide_product(t_magnitude, t_magnitude)};
}

// f in full: every product to within a few units of its last place.
uint128 table_sum(const TableStep& s, bool cosine) {
  const SmallSeries series = small_series(static_cast<std::uint64_t>(s.t_squared >> 53));
  const uint128 c = (s.t_squared >> 3) - (static_cast<uint128>(series.d_94) << 34);

  const uint128 p = cosine ? table[s.j].cosine : table[s.j].sine;
  const uint128 q = cosine ? table[s.j].sine : table[s.j].cosine;
  const auto p_high = static_cast<std::uint64_t>(p >> 64), p_low = static_cast<std::uint64_t>(p);
  const auto c_high = static_cast<std::uint64_t>(c >> 64), c_low = static_cast<std::uint64_t>(c);
  const uint128 pc =
      wide_product(p_high, c_high) + high_product(p_high, c_low) + high_product(p_low, c_high);
  const auto q_high = static_cast<std::uint64_t>(q >> 64), q_low = static_cast<std::uint64_t>(q);
  const uint128 qt =
      (wide_product(q_high, s.t_magnitude) >> 1) + (high_product(q_low, s.t_magnitude) >> 1);
  const uint128 qtw =
      static_cast<uint128>(high_product(static_cast<std::uint64_t>(qt >> 57), series.w_79)) << 42;
  return s.add_qt ? p - pc + (qt - qtw) : p - pc - (qt - qtw);
}

// The largest difference between table_sum and quick_table_sum, in units of 2^-128.
constexpr std::uint64_t quick_table_error = std::uint64_t{1} << 53;

// f with half the wide products, within quick_table_error of table_sum's (units of 2^-128).
// Against table_sum, whose terms it forms in the same order:
//  - z is the same; the factor z/6 - ... of w takes its tail product in doubles (the tails here
//    with products for quotients, which moves them by far less), z * tail * 2^66
//    below 2^45 with a relative error under 2^-51: within 3 units of 2^-66, so w_79 is within 3;
//  - d (below 2^-32.5) in doubles, within 2^-50.4 of itself: 2^12 units of 2^-94, so c is within
//    2^46 units;
//  - p c from p's high half and c's bits from 2^50 up: each omitted part below 2^50 units;
//  - q t from q's high half and the next 6 bits of q (6 + 58 bits: one 64-bit product), the
//    rest of q below 2^58 times t below 2^58 giving under 2^51 units;
//  - q t w, formed the same way from the above, within 2^45 units.
// In all under 2^52.1.
uint128 quick_table_sum(const TableStep& s, bool cosine) {
  const std::uint64_t z_77 = static_cast<std::uint64_t>(s.t_squared >> 53);
  const double z = static_cast<double>(z_77) * 0x1p-77;
  const double w_tail = 1.0 / 120 - z * (1.0 / 5040 - z * (1.0 / 362880));
  const double d_tail = 1.0 / 720 - z * (1.0 / 40320);
  const std::uint64_t w_factor_66 = sixth_66 - static_cast<std::uint64_t>(z * w_tail * 0x1p66);
  const std::uint64_t w_79 = high_product(z_77, w_factor_66);
  const auto d_94 = static_cast<std::uint64_t>(z * z * (1.0 / 24 - z * d_tail) * 0x1p94);
  const uint128 c = (s.t_squared >> 3) - (static_cast<uint128>(d_94) << 34);

  const uint128 p = cosine ? table[s.j].cosine : table[s.j].sine;
  const uint128 q = cosine ? table[s.j].sine : table[s.j].cosine;
  const auto p_high = static_cast<std::uint64_t>(p >> 64);
  const uint128 pc = wide_product(p_high, static_cast<std::uint64_t>(c >> 50)) >> 14;
  const auto q_high = static_cast<std::uint64_t>(q >> 64), q_low = static_cast<std::uint64_t>(q);
  const uint128 qt =
      (wide_product(q_high, s.t_magnitude) >> 1) + (((q_low >> 58) * s.t_magnitude) >> 7);
  const uint128 qtw = static_cast<uint128>(high_product(static_cast<std::uint64_t>(qt >> 57), w_79))
                      << 42;
  return s.add_qt ? p - pc + (qt - qtw) : p - pc - (qt - qtw);
}

// Whether f, at least 2^-8, rounds the same to 64 bits wherever it lies within `error` units of
// 2^-128: whether the bits below its 64-bit significand lie farther than that from half a unit.
// (Near a power of two both neighbours round to it: the error is far below half a unit.)
bool rounding_settled(uint128 f, std::uint64_t error) {
  const auto high = static_cast<std::uint64_t>(f >> 64), low = static_cast<std::uint64_t>(f);
  const int shift = std::countl_zero(high);  // at most 8
  const std::uint64_t rest = low << shift;
  const std::uint64_t margin = error << shift;
  constexpr std::uint64_t half = std::uint64_t{1} << 63;
  const std::uint64_t distance = rest >= half ? rest - half : half - rest;
  return distance > margin;
}

// The quick sum where its rounding is settled, else the full one: the same result either way.
Extended table_sine_or_cosine(uint128 u, bool cosine, bool quick_first) {
  const TableStep step = table_step(u, cosine);
  if (quick_first) {
    const uint128 quick = quick_table_sum(step, cosine);
    if (rounding_settled(quick, quick_table_error)) return Extended::rounded(false, -1, quick);
  }
  return Extended::rounded(false, -1, table_sum(step, cosine));
}

Extended sine_or_cosine(double x, bool cosine, bool quick_first) {
  const Extended a(x);
  if (a.is_zero()) return cosine ? Extended(1) : a;
  // sin is odd and cos even; from here on the argument is |x|.
  bool negate = a.negative() && !cosine;
  const std::int32_t exponent = a.exponent();
  std::uint64_t significand = a.significand();
  if (exponent < -7) {
    const Extended y =
        cosine ? small_cosine(significand, exponent) : small_sine(significand, exponent);
    return negate ? -y : y;
  }

  // |x| = k pi/2 + r exactly, with the x87's pi/2 and |r| <= pi/4; r = n * 2^-65.
  const int shift = exponent + 2;
  auto k = static_cast<std::uint64_t>(std::fabs(x) * 0.63661977236758134 + 0.5);
  const auto half_pi = static_cast<int128>(half_pi_66);
  int128 n;
  if (exponent < 20) {
    // Below 2^20, |x| 2^65 has at most 86 bits and k at most 20, so that k times the low 64 bits
    // of pi/2 is two products of 32 bits by 20; the double quotient is within 2^-31 of the true
    // one, and k the nearest multiple or one off.
    const std::uint64_t x_high = shift > 0 ? significand >> (64 - shift) : 0;
    const std::uint64_t x_low = shift >= 0 ? significand << shift : significand >> -shift;
    const std::uint64_t low_part = k * (half_pi_66_low & 0xFFFFFFFF);
    const std::uint64_t high_part = k * (half_pi_66_low >> 32);
    const std::uint64_t product_low = low_part + (high_part << 32);
    const std::uint64_t product_high =
        (high_part >> 32) + (product_low < low_part ? 1 : 0) + k * half_pi_66_high;
    const std::uint64_t n_low = x_low - product_low;
    const std::uint64_t n_high = x_high - product_high - (x_low < product_low ? 1 : 0);
    n = static_cast<int128>((static_cast<uint128>(n_high) << 64) | n_low);
    if (2 * n > half_pi) {
      n -= half_pi;
      ++k;
    } else if (2 * n < -half_pi) {
      n += half_pi;
      --k;
    }
  } else {
    n = shift >= 0 ? static_cast<int128>(shift_left(significand, shift))
                   : static_cast<int128>(significand >> -shift);
    n -= static_cast<int128>(wide_product(k, half_pi_66_low) +
                             (static_cast<uint128>(k * half_pi_66_high) << 64));
    while (2 * n > half_pi) {
      n -= half_pi;
      ++k;
    }
    while (2 * n < -half_pi) {
      n += half_pi;
      --k;
    }
  }
  // cos(y) = sin(y + pi/2): one quadrant further. sin(-r) = -sin(r); cos(-r) = cos(r).
  const std::uint64_t quadrant = (k + (cosine ? 1 : 0)) & 3;
  const bool use_cosine = (quadrant & 1) != 0;
  if ((quadrant & 2) != 0) negate = !negate;
  if (n < 0 && !use_cosine) negate = !negate;
  const uint128 u = static_cast<uint128>(n < 0 ? -n : n);

  Extended y;
  if (u >= uint128{1} << 58) {
    y = table_sine_or_cosine(u, use_cosine, quick_first);
  } else {
    // Below 2^-7 (never 0: no multiple of the 66-bit pi/2 is a double).
    significand = static_cast<std::uint64_t>(u);
    const int leading_zeros = std::countl_zero(significand);
    significand <<= leading_zeros;
    const std::int32_t r_exponent = -2 - leading_zeros;
    y = use_cosine ? small_cosine(significand, r_exponent) : small_sine(significand, r_exponent);
  }
  return negate ? -y : y;
}

}  // namespace

Extended extended_sin(double x) {
  return sine_or_cosine(x, false, true);
}

Extended extended_cos(double x) {
  return sine_or_cosine(x, true, true);
}

Extended extended_sin_in_full(double x) {
  return sine_or_cosine(x, false, false);
}

Extended extended_cos_in_full(double x) {
  return sine_or_cosine(x, true, false);
}

}  // namespace runtime
