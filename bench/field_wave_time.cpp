// Nanoseconds per wave of the program's own render_field on an emulated PC, with whatever
// extended arithmetic this build has (the x87 unit, or runtime::Extended in software). A plain
// program without a benchmark library, so that the same source also runs as WebAssembly under
// node. Prints one line per point count: points, arithmetic, ns per wave (the median of its runs).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_pc.h"
#include "runtime/math.h"
#include "runtime/random.h"
#include "sim/blob_field.h"

namespace {

constexpr std::int16_t bandwidth = 8;
constexpr std::uint16_t seed = 2024;
constexpr double pixels = 319.0 * 199.0;

#if defined(LAVALAMP_X87_EXTENDED)
constexpr const char* arithmetic = "x87";
#else
constexpr const char* arithmetic = "software";
#endif

double median_ns_per_wave(std::int16_t count, double min_seconds) {
  bench::VirtualMachine pc;
  pc::BusBinding binding(pc.machine());
  std::vector<sim::Blob> blobs(count);
  runtime::srand(seed);
  sim::scatter_blobs(blobs.data(), count);
  std::vector<double> runs;
  const auto start = std::chrono::steady_clock::now();
  // At least three fields, and at least min_seconds of them.
  while (runs.size() < 3 ||
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
             min_seconds) {
    const auto before = std::chrono::steady_clock::now();
    sim::render_field(blobs.data(), count, bandwidth);
    const auto after = std::chrono::steady_clock::now();
    runs.push_back(std::chrono::duration<double, std::nano>(after - before).count() /
                   (pixels * count));
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

}  // namespace

// Arguments: the point counts (default 1 10 100); LAVALAMP_BENCH_SECONDS per count (default 2).
int main(int argc, char** argv) {
  // The faithful loop's arithmetic, not the x87 build's fast path (bench/fast_field_time.cpp).
  setenv("LAVALAMP_FIELD", "faithful", 1);
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1, 10, 100};
  const char* seconds = std::getenv("LAVALAMP_BENCH_SECONDS");
  const double min_seconds = seconds != nullptr ? std::atof(seconds) : 2.0;
  for (const int count : counts) {
    if (count < 1 || count > sim::max_blob_count) return 2;
    std::printf("%d %s %.2f\n", count, arithmetic,
                median_ns_per_wave(static_cast<std::int16_t>(count), min_seconds));
    std::fflush(stdout);
  }
  return 0;
}
