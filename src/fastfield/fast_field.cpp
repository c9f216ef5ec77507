#include "fastfield/fast_field.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>
#if !defined(__wasm__)
#include <thread>
#endif

#include "fastfield/painting.h"
#include "runtime/math.h"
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

struct RowMeans {
  double means[row_width];
  double bounds[row_width];
};

void row_squares(const FieldPoints& points, std::int32_t row, double* dy2) {
  for (std::size_t i = 0; i < points.y.size(); ++i) {
    const double dy = row - points.y[i];
    dy2[i] = dy * dy;
  }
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

namespace {

#if !defined(__wasm__)

// The rows' means and bounds, computed ahead of the painting by other threads: each takes the
// next row not yet taken. The painting thread waits for each row in turn and puts its pixels, so
// that the screen gets them in the order of the faithful loop.
class RowsAhead {
 public:
  RowsAhead(const Kernel& kernel, const FieldPoints& points, int threads)
      : kernel_(kernel), points_(points) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { compute_rows(); });
  }
  RowsAhead(const RowsAhead&) = delete;
  RowsAhead& operator=(const RowsAhead&) = delete;

  ~RowsAhead() {
    stop_.store(true);
    for (std::thread& t : threads_) t.join();
  }

  const RowMeans& row(std::int32_t r) {
    ready_[r].wait(false, std::memory_order_acquire);
    return rows_[r];
  }

 private:
  void compute_rows() {
    // The kernels' roundings need the SSE unit's own state: to nearest, no flush to zero.
    runtime::reset_floating_point();
    std::vector<double> dy2(points_.y.size());
    PointLanes lanes = points_.lanes;
    lanes.dy2 = dy2.data();
    for (std::int32_t r = next_.fetch_add(1); r < sim::field_rows && !stop_.load();
         r = next_.fetch_add(1)) {
      row_squares(points_, r, dy2.data());
      kernel_.row_means(lanes, rows_[r].means, rows_[r].bounds);
      ready_[r].store(true, std::memory_order_release);
      ready_[r].notify_all();
    }
  }

  const Kernel& kernel_;
  const FieldPoints& points_;
  std::vector<RowMeans> rows_ = std::vector<RowMeans>(sim::field_rows);
  std::atomic<bool> ready_[sim::field_rows] = {};
  std::atomic<std::int32_t> next_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

#endif

}  // namespace

namespace {

// The pixel at (column, row) whose mean and bound these are: the index they decide, else the
// faithful loop's. Returns whether the faithful loop computed it.
bool put_decided(const sim::Blob* blobs, std::int16_t blob_count, std::int16_t bandwidth,
                 std::int32_t column, std::int32_t row, double mean, double bound) {
  int index = decided_index(mean, bound);
  const bool fell_back = index < 0;
  if (fell_back) index = sim::pixel_colour(blobs, blob_count, bandwidth, column, row);
  vga::put_pixel(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row),
                 static_cast<std::int16_t>(index));
  return fell_back;
}

}  // namespace

#if defined(__wasm__)

// The page has one thread, which it shares with the browser: a row is computed a few columns at a
// time, and their pixels put before the next ones are computed, so that the page can take the
// thread back between two pixels within a fraction of a millisecond even when a row of thousands
// of points takes many (each put pixel may end the program's turn).
constexpr int columns_a_part = 8;

long paint_field_with(const Kernel&, const sim::Blob* blobs, std::int16_t blob_count,
                      std::int16_t bandwidth, int) {
  FieldPoints points;
  convert_points(blobs, blob_count, bandwidth, points);
  RowMeans own;
  long fallbacks = 0;
  for (std::int32_t row = 0; row < sim::field_rows; ++row) {
    row_squares(points, row, points.dy2.data());
    for (int begin = 0; begin < sim::field_columns; begin += columns_a_part) {
      wasm_simd_columns(points.lanes, begin, begin + columns_a_part, own.means, own.bounds);
      const int end = std::min<int>(begin + columns_a_part, sim::field_columns);
      for (std::int32_t column = begin; column < end; ++column) {
        fallbacks += put_decided(blobs, blob_count, bandwidth, column, row, own.means[column],
                                 own.bounds[column]);
      }
    }
  }
  return fallbacks;
}

#else

long paint_field_with(const Kernel& kernel, const sim::Blob* blobs, std::int16_t blob_count,
                      std::int16_t bandwidth, int threads) {
  FieldPoints points;
  convert_points(blobs, blob_count, bandwidth, points);
  std::optional<RowsAhead> ahead;
  if (threads > 1) ahead.emplace(kernel, points, threads);
  RowMeans own;
  long fallbacks = 0;
  for (std::int32_t row = 0; row < sim::field_rows; ++row) {
    const RowMeans* means = &own;
    if (ahead) {
      means = &ahead->row(row);
    } else {
      row_squares(points, row, points.dy2.data());
      kernel.row_means(points.lanes, own.means, own.bounds);
    }
    for (std::int32_t column = 0; column < sim::field_columns; ++column) {
      fallbacks += put_decided(blobs, blob_count, bandwidth, column, row, means->means[column],
                               means->bounds[column]);
    }
  }
  return fallbacks;
}

#endif

#if defined(__wasm__)

int painting_threads() {
  return 1;
}

int available_kernels(const Kernel* out[3]) {
  out[0] = &wasm_simd();
  return 1;
}

#else

int painting_threads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? static_cast<int>(std::min(cores, 64u)) : 1;
}

int available_kernels(const Kernel* out[3]) {
  int n = 0;
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) out[n++] = &avx512();
  if (__builtin_cpu_supports("avx2")) out[n++] = &avx2();
  out[n++] = &sse2();
  return n;
}

#endif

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
  // Below some fifty points a field takes a few milliseconds, not much more than starting the
  // threads.
  const int threads = blob_count >= 50 ? painting_threads() : 1;
  paint_field_with(best_kernel(), blobs, blob_count, bandwidth, threads);
  return true;
}

}  // namespace fastfield
