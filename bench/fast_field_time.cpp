// Nanoseconds per wave of the field's fast path with each kernel this processor runs, against the
// faithful loop (FSQRT, FSIN, FCOS), on one core and the best kernel on every core; and the share
// of pixels the fast path left to the faithful loop. Prints one line per point count and path:
//
//   points path ns-per-wave speed-up fallbacks-of-63481
//
// Arguments: the point counts (default 1 10 100 1000 7281); LAVALAMP_BENCH_SECONDS, the least time
// per count and path (default 1; at least one field is always painted, and three when they are
// quick).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench_pc.h"
#include "fastfield/painting.h"
#include "runtime/random.h"
#include "sim/blob_field.h"
#include "vga/vga.h"

namespace {

constexpr std::int16_t bandwidth = 8;
constexpr std::uint16_t seed = 2024;
constexpr double pixels = 319.0 * 199.0;

double median_ns_per_wave(std::int16_t count, double min_seconds,
                          const std::function<void()>& paint) {
  std::vector<double> runs;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const auto before = std::chrono::steady_clock::now();
    paint();
    const auto after = std::chrono::steady_clock::now();
    runs.push_back(std::chrono::duration<double, std::nano>(after - before).count() /
                   (pixels * count));
    const double spent = std::chrono::duration<double>(after - start).count();
    if (spent >= min_seconds && (runs.size() >= 3 || spent > 3 * min_seconds)) break;
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1, 10, 100, 1000, 7281};
  const char* seconds = std::getenv("LAVALAMP_BENCH_SECONDS");
  const double min_seconds = seconds != nullptr ? std::atof(seconds) : 1.0;
  const fastfield::Kernel* kernels[3];
  const int kernel_count = fastfield::available_kernels(kernels);
  for (const int c : counts) {
    if (c < 1 || c > sim::max_blob_count) return 2;
    const auto count = static_cast<std::int16_t>(c);
    bench::VirtualMachine pc;
    pc::BusBinding binding(pc.machine());
    std::vector<sim::Blob> blobs(count);
    runtime::srand(seed);
    sim::scatter_blobs(blobs.data(), count);
    const double faithful = median_ns_per_wave(count, min_seconds, [&] {
      for (std::int32_t row = 0; row < sim::field_rows; ++row)
        for (std::int32_t column = 0; column < sim::field_columns; ++column)
          vga::put_pixel(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row),
                         sim::pixel_colour(blobs.data(), count, bandwidth, column, row));
    });
    std::printf("%d faithful %.3f 1.0 -\n", c, faithful);
    std::fflush(stdout);
    for (int k = 0; k <= kernel_count; ++k) {
      // Each kernel on one core, then the best one on every core.
      const fastfield::Kernel& kernel = k < kernel_count ? *kernels[k] : *kernels[0];
      const int threads = k < kernel_count ? 1 : fastfield::painting_threads();
      long fallbacks = 0;
      const double fast = median_ns_per_wave(count, min_seconds, [&] {
        fallbacks = fastfield::paint_field_with(kernel, blobs.data(), count, bandwidth, threads);
      });
      std::printf("%d %s%s %.3f %.1f %ld\n", c, kernel.name, threads > 1 ? "-all-cores" : "", fast,
                  faithful / fast, fallbacks);
      std::fflush(stdout);
    }
  }
  return 0;
}
