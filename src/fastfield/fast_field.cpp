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

// Where the decision looks: for each cell [c / 256, (c + 1) / 256) of |mean| (c = 256 holds 1.0),
// the index at its start and where the next one begins (at most one begins inside a cell: the
// boundaries lie at least 0.0078 apart); for each index, the interval of |mean| in which it is
// decided, the margins taken off (no lower edge for index 0, no upper one for the top index).
struct Cell {
  int first;
  double next;
};

struct Boundaries {
  Cell cells[257];
  double lower[top_index + 1];
  double upper[top_index + 1];
};

Boundaries make_boundaries() {
  double at[top_index + 2];  // at[k]: where index k begins
  at[0] = 0;
  for (int k = 1; k <= top_index; ++k) at[k] = std::asin(k / 128.0);
  at[top_index + 1] = std::numeric_limits<double>::infinity();
  Boundaries b{};
  int k = 0;
  for (int cell = 0; cell <= 256; ++cell) {
    while (at[k + 1] <= cell / 256.0) ++k;
    b.cells[cell] = Cell{k, at[k + 1]};
  }
  for (k = 0; k <= top_index; ++k) {
    b.lower[k] = k == 0 ? -std::numeric_limits<double>::infinity() : at[k] + boundary_margin;
    b.upper[k] =
        k == top_index ? std::numeric_limits<double>::infinity() : at[k + 1] - boundary_margin;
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

// The arguments a' = sqrt(d2 / b^2) of every offset (dx, dy) a pixel can have from a point,
// computed as the kernels compute them: at [|dy| * argument_row + argument_row / 2 + dx] for |dy|
// <= 198 and -320 <= dx < 320. From this many points on, the kernels read them here instead.
constexpr int argument_row = 2 * row_width;
constexpr int tabled_points = 2;

std::vector<double> argument_table(double width) {
  std::vector<double> table(static_cast<std::size_t>(sim::field_rows) * argument_row);
  const double scale = 1.0 / (width * width);
  for (int dy = 0; dy < sim::field_rows; ++dy) {
    double* row = table.data() + dy * argument_row + argument_row / 2;
    for (int dx = 0; dx <= argument_row / 2; ++dx) {
      const double argument = std::sqrt(static_cast<double>(dx * dx + dy * dy) * scale);
      if (dx < argument_row / 2) row[dx] = argument;
      row[-dx] = argument;
    }
  }
  return table;
}

// The point table in the kernels' layout.
struct FieldPoints {
  std::vector<double> x, cosine, y;
  std::vector<std::int64_t> negate;
  std::vector<double> arguments;  // argument_table, from tabled_points on
  PointLanes lanes{};
};

// The row's view of the point table: (row - y)^2 of every point and, with the table, where each
// point's arguments for the row's columns begin.
struct RowPoints {
  explicit RowPoints(const FieldPoints& points)
      : dy2(points.y.size()),
        row_arguments(points.arguments.empty() ? 0 : points.y.size()),
        lanes(points.lanes) {
    lanes.dy2 = dy2.data();
    lanes.row_arguments = row_arguments.empty() ? nullptr : row_arguments.data();
  }
  std::vector<double> dy2;
  std::vector<const double*> row_arguments;
  PointLanes lanes;
};

void convert_points(const sim::Blob* blobs, std::int16_t count, std::int16_t bandwidth, bool tabled,
                    FieldPoints& points) {
  for (std::int32_t i = 0; i < count; ++i) {
    const sim::Blob blob = blobs[i];
    points.x.push_back(blob.x);
    points.y.push_back(blob.y);
    points.cosine.push_back(blob.is_sine ? 0.0 : 1.0);
    points.negate.push_back(blob.is_sine && bandwidth < 0 ? 1 : 0);
  }
  const double width = std::fabs(static_cast<double>(bandwidth));
  if (tabled) points.arguments = argument_table(width);
  points.lanes = PointLanes{
      points.x.data(), points.cosine.data(), points.negate.data(), nullptr, count, width, nullptr};
}

struct RowMeans {
  double means[row_width];
  double bounds[row_width];
};

void prepare_row(const FieldPoints& points, std::int32_t row, RowPoints& view) {
  for (std::size_t i = 0; i < points.y.size(); ++i) {
    const double dy = row - points.y[i];
    view.dy2[i] = dy * dy;
    if (!view.row_arguments.empty())
      view.row_arguments[i] = points.arguments.data() +
                              static_cast<std::ptrdiff_t>(std::fabs(dy)) * argument_row +
                              argument_row / 2 - static_cast<std::ptrdiff_t>(points.x[i]);
  }
}

}  // namespace

namespace {

// decided_index, with the boundaries at hand: the painting calls it for every pixel.
inline int decide(const Boundaries& b, double mean, double bound) {
  const double magnitude = std::fabs(mean);
  if (!(magnitude <= 1.0 && bound >= 0 && bound < 0x1p-20)) return -1;
  const Cell& cell = b.cells[static_cast<int>(magnitude * 256)];
  const int k = cell.first + (magnitude >= cell.next ? 1 : 0);
  // Both sides at once, without a branch: the means are as likely on either side of a boundary.
  const bool inside = (magnitude - bound >= b.lower[k]) & (magnitude + bound <= b.upper[k]);
  return inside ? k : -1;
}

}  // namespace

int decided_index(double mean, double bound) {
  return decide(boundaries(), mean, bound);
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
    RowPoints view(points_);
    for (std::int32_t r = next_.fetch_add(1); r < sim::field_rows && !stop_.load();
         r = next_.fetch_add(1)) {
      prepare_row(points_, r, view);
      kernel_.row_means(view.lanes, rows_[r].means, rows_[r].bounds);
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

// The pixel at (column, row) whose mean and bound these are: the index they decide, else the
// faithful loop's. Returns whether the faithful loop computed it.
bool put_decided(const Boundaries& b, const sim::Blob* blobs, std::int16_t blob_count,
                 std::int16_t bandwidth, std::int32_t column, std::int32_t row, double mean,
                 double bound) {
  int index = decide(b, mean, bound);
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
  convert_points(blobs, blob_count, bandwidth, blob_count >= tabled_points, points);
  RowPoints view(points);
  const Boundaries& b = boundaries();
  RowMeans own;
  long fallbacks = 0;
  for (std::int32_t row = 0; row < sim::field_rows; ++row) {
    prepare_row(points, row, view);
    for (int begin = 0; begin < sim::field_columns; begin += columns_a_part) {
      wasm_simd_columns(view.lanes, begin, begin + columns_a_part, own.means, own.bounds);
      const int end = std::min<int>(begin + columns_a_part, sim::field_columns);
      for (std::int32_t column = begin; column < end; ++column) {
        fallbacks += put_decided(b, blobs, blob_count, bandwidth, column, row, own.means[column],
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
  convert_points(blobs, blob_count, bandwidth, blob_count >= tabled_points, points);
  std::optional<RowsAhead> ahead;
  if (threads > 1) ahead.emplace(kernel, points, threads);
  RowMeans own;
  RowPoints view(points);
  const Boundaries& b = boundaries();
  long fallbacks = 0;
  for (std::int32_t row = 0; row < sim::field_rows; ++row) {
    const RowMeans* means = &own;
    if (ahead) {
      means = &ahead->row(row);
    } else {
      prepare_row(points, row, view);
      kernel.row_means(view.lanes, own.means, own.bounds);
    }
    for (std::int32_t column = 0; column < sim::field_columns; ++column) {
      fallbacks += put_decided(b, blobs, blob_count, bandwidth, column, row, means->means[column],
                               means->bounds[column]);
    }
  }
  return fallbacks;
}

#endif

void field_means(const Kernel& kernel, const sim::Blob* blobs, std::int16_t blob_count,
                 std::int16_t bandwidth, bool tabled, double* means, double* bounds) {
  FieldPoints points;
  convert_points(blobs, blob_count, bandwidth, tabled, points);
  RowPoints view(points);
  for (std::int32_t row = 0; row < sim::field_rows; ++row) {
    prepare_row(points, row, view);
    kernel.row_means(view.lanes, means + row * row_width, bounds + row * row_width);
  }
}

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
  // The bound holds for arguments below 375, and the table covers the offsets within the field:
  // a point outside it (never one the program scatters) is the loop's.
  for (std::int32_t i = 0; i < blob_count; ++i) {
    const sim::Blob blob = blobs[i];
    if (blob.x < 0 || blob.x >= sim::field_columns || blob.y < 0 || blob.y >= sim::field_rows)
      return false;
  }
  // Below some fifty points a field takes a few milliseconds, not much more than starting the
  // threads.
  const int threads = blob_count >= 50 ? painting_threads() : 1;
  paint_field_with(best_kernel(), blobs, blob_count, bandwidth, threads);
  return true;
}

}  // namespace fastfield
