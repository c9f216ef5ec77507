#include "sim/blob_field.h"

#include "fastfield/fast_field.h"
#include "runtime/random.h"
#include "vga/vga.h"

namespace sim {

void scatter_blobs(runtime::FarTable<Blob> blobs, std::int16_t blob_count) {
  for (std::int32_t i = 0; i < blob_count; ++i) {
    const std::int32_t r1 = runtime::rand();
    const std::int32_t r2 = runtime::rand();
    const std::int32_t r3 = runtime::rand();
    // 32-bit products and quotients, each narrowed to 16 bits; 319 columns and 199 rows, not
    // 320 and 200.
    const auto x = static_cast<std::int16_t>((319 * r1) / 32768);
    const auto y = static_cast<std::int16_t>((199 * r2) / 32768);
    const auto q = static_cast<std::int16_t>((1000 * r3) / 32768);
    blobs[i] = Blob{x, y, static_cast<std::uint8_t>(q >= 500 ? 1 : 0)};
  }
}

// Every point is visited afresh for every pixel: the painting takes time in proportion to the
// number of points, and the picture grows row by row on the screen. The fast path paints the same
// pixels sooner where the processor has it.
void render_field(runtime::FarTable<const Blob> blobs, std::int16_t blob_count,
                  std::int16_t bandwidth) {
  if (fastfield::paint_field(blobs, blob_count, bandwidth)) return;
  for (std::int32_t row = 0; row < field_rows; ++row) {
    for (std::int32_t column = 0; column < field_columns; ++column) {
      vga::put_pixel(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row),
                     pixel_colour(blobs, blob_count, bandwidth, column, row));
    }
  }
}

std::int16_t pixel_colour(runtime::FarTable<const Blob> blobs, std::int16_t blob_count,
                          std::int16_t bandwidth, std::int32_t column, std::int32_t row) {
  double sum = +0.0;
  for (std::int32_t i = 0; i < blob_count; ++i) {
    const Blob blob = blobs[i];
    const std::int32_t dx = column - blob.x;
    const std::int32_t dy = row - blob.y;
    const std::int32_t d2 = dx * dx + dy * dy;
    const runtime::extended root = runtime::sqrt(static_cast<double>(d2));
    const double argument = wave_argument(root, bandwidth);
    const runtime::extended wave = blob.is_sine ? runtime::sin(argument) : runtime::cos(argument);
    sum = add_wave(sum, wave);
  }
  return colour_index(mean_wave(sum, blob_count));
}

}  // namespace sim
