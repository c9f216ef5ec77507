// The picture: points scattered at random, each adding a sine or cosine wave of its distance.
#pragma once

#include <cstdint>

#include "runtime/far_table.h"
#include "runtime/math.h"

namespace sim {

// One point: its column (0..318), its row (0..198), and whether it adds a sine (1) or a cosine
// (0) wave. Packed to 9 bytes as the original compiler laid it out, so that the 16-bit size of
// the largest table admitted still fits.
struct [[gnu::packed]] Blob {
  std::int32_t x;
  std::int32_t y;
  std::uint8_t is_sine;
};
static_assert(sizeof(Blob) == 9);

// The field covers columns 0..318 of rows 0..198; column 319 and row 199 keep what the mode
// switch left there, index 0.
inline constexpr std::int32_t field_columns = 319;
inline constexpr std::int32_t field_rows = 199;

inline constexpr std::int16_t max_blob_count = 7281;  // 7281 * 9 = 65529 bytes
static_assert(max_blob_count * sizeof(Blob) <= 0xFFFF);
static_assert((max_blob_count + 1) * sizeof(Blob) > 0xFFFF);

// Fills records 0..blob_count-1 from three draws of rand each; nothing for a count below 1.
void scatter_blobs(runtime::FarTable<Blob> blobs, std::int16_t blob_count);

// Paints columns 0..318 of rows 0..198, each pixel stored the moment it is known.
void render_field(runtime::FarTable<const Blob> blobs, std::int16_t blob_count,
                  std::int16_t bandwidth);

// The colour index of one pixel, every wave added in table order.
std::int16_t pixel_colour(runtime::FarTable<const Blob> blobs, std::int16_t blob_count,
                          std::int16_t bandwidth, std::int32_t column, std::int32_t row);

// The rounding points of one pixel, where the 80-bit arithmetic meets a 64-bit double.

// The wave's argument: the root divided by the bandwidth in extended precision, then rounded.
inline double wave_argument(runtime::extended root, std::int16_t bandwidth) {
  const runtime::extended quotient = root / static_cast<runtime::extended>(bandwidth);
  return static_cast<double>(quotient);
}

// The pixel sum after one more wave: added in extended precision, rounded back to a double.
inline double add_wave(double sum, runtime::extended wave) {
  const runtime::extended extended_sum = static_cast<runtime::extended>(sum) + wave;
  return static_cast<double>(extended_sum);
}

// The mean of the waves: divided in extended precision, rounded to a double.
inline double mean_wave(double sum, std::int16_t blob_count) {
  const runtime::extended quotient =
      static_cast<runtime::extended>(sum) / static_cast<runtime::extended>(blob_count);
  return static_cast<double>(quotient);
}

// floor(128 * |sin(mean)|): the sine times 128 in extended precision, truncated toward zero to an
// integer, of which the low 16 bits are kept and their absolute value taken.
inline std::int16_t colour_index(double mean) {
  const runtime::extended scaled = runtime::sin(mean) * static_cast<runtime::extended>(128.0);
  const auto truncated = static_cast<std::int16_t>(runtime::truncate_to_int32(scaled));
  return static_cast<std::int16_t>(truncated < 0 ? -truncated : truncated);
}

}  // namespace sim
