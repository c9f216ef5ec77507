#include "fastfield/fast_field.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "fastfield/painting.h"
#include "sim/blob_field.h"
#include "vga/vga.h"

namespace fastfield {

namespace {

// The index changes where sin(|mean|) crosses k/128, at |mean| = asin(k/128) for k = 1..107.
// FSIN lies within 2^-62 of the sine there, which moves each boundary by less than 2^-61 (the
// slope of asin is below 1.86 up to sin 1), and the C library's asin is within a few units of
// 2^-53: a margin of 2^-40 on each side holds both.
constexpr double boundary_margin = 0x1p-40;
constexpr int top_index = 107;  // 128 sin 1 = 107.7

struct Boundaries {
  double at[top_index + 2];  // at[k]: where index k begins; at[0] = 0, at[108] = infinity
  int first_in_cell[257];    // the index at |mean| = cell / 256
};

Boundaries make_boundaries() {
  Boundaries b{};
  b.at[0] = 0;
  for (int k = 1; k <= top_index; ++k) b.at[k] = std::asin(k / 128.0);
  b.at[top_index + 1] = std::numeric_limits<double>::infinity();
  int k = 0;
  for (int cell = 0; cell <= 256; ++cell) {
    while (b.at[k + 1] <= cell / 256.0) ++k;
    b.first_in_cell[cell] = k;
  }
  return b;
}

const Boundaries& boundaries() {
  static const Boundaries b = make_boundaries();
  return b;
}

bool faithful_only() {
  const char* setting = std::getenv("LAVALAMP_FIELD");
  return setting != nullptr && std::strcmp(setting, "faithful") == 0;
}

// The point table in the kernels' layout.
struct FieldPoints {
  std::vector<double> x, cosine, y, dy2;
  std::vector<std::int64_t> negate;
  PointLanes lanes{};
};

void convert_points(const sim::Blob* blobs, std::int16_t count, std::int16_t bandwidth,
                    FieldPoints& points) {
  for (std::int32_t i = 0; i < count; ++i) {
    const sim::Blob blob = blobs[i];
    points.x.push_back(blob.x);
    points.y.push_back(blob.y);
    points.cosine.push_back(blob.is_sine ? 0.0 : 1.0);
    points.negate.push_back(blob.is_sine && bandwidth < 0 ? 1 : 0);
  }
  points.dy2.resize(points.x.size());
  points.lanes = PointLanes{points.x.data(),
                            points.cosine.data(),
                            points.negate.data(),
                            points.dy2.data(),
                            count,
                            std::fabs(static_cast<double>(bandwidth))};
}

}  // namespace

int decided_index(double mean, double bound) {
  const Boundaries& b = boundaries();
  const double magnitude = std::fabs(mean);
  if (!(magnitude <= 1.0 && bound >= 0 && bound < 0x1p-20)) return -1;
  int k = b.first_in_cell[static_cast<int>(magnitude * 256)];
  if (magnitude >= b.at[k + 1]) ++k;
  const double low = magnitude - bound;
  const double high = magnitude + bound;
  const bool above_start = k == 0 || low >= b.at[k] + boundary_margin;
  const bool below_end = k == top_index || high <= b.at[k + 1] - boundary_margin;
  return above_start && below_end ? k : -1;
}

long paint_field_with(const Kernel& kernel, const sim::Blob* blobs, std::int16_t blob_count,
                      std::int16_t bandwidth) {
  FieldPoints points;
  convert_points(blobs, blob_count, bandwidth, points);
  double means[row_width];
  double bounds[row_width];
  long fallbacks = 0;
  for (std::int32_t row = 0; row < sim::field_rows; ++row) {
    for (std::size_t i = 0; i < points.y.size(); ++i) {
      const double dy = row - points.y[i];
      points.dy2[i] = dy * dy;
    }
    kernel.row_means(points.lanes, means, bounds);
    for (std::int32_t column = 0; column < sim::field_columns; ++column) {
      int index = decided_index(means[column], bounds[column]);
      if (index < 0) {
        index = sim::pixel_colour(blobs, blob_count, bandwidth, column, row);
        ++fallbacks;
      }
      vga::put_pixel(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row),
                     static_cast<std::int16_t>(index));
    }
  }
  return fallbacks;
}

int available_kernels(const Kernel* out[3]) {
  int n = 0;
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) out[n++] = &avx512();
  if (__builtin_cpu_supports("avx2")) out[n++] = &avx2();
  out[n++] = &sse2();
  return n;
}

const Kernel& best_kernel() {
  static const Kernel* const best = [] {
    const Kernel* kernels[3];
    available_kernels(kernels);
    return kernels[0];
  }();
  return *best;
}

bool paint_field(runtime::FarTable<const sim::Blob> blobs, std::int16_t blob_count,
                 std::int16_t bandwidth) {
  if (blob_count < 1 || bandwidth == 0 || faithful_only()) return false;
  paint_field_with(best_kernel(), blobs, blob_count, bandwidth);
  return true;
}

}  // namespace fastfield
