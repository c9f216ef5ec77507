// lavalamp-field-timing: the time of one wave of the field, the program's render_field on the
// emulated PC, as a figure to set beside the same source's other build (natively and, under
// node, to WebAssembly with the page's own link options). Prints one line a point count.
//
//   lavalamp-field-timing [faithful] [POINTS...]     (default: 1 10 100 1000)
//
// With `faithful`, the program's own loop alone paints the field, as with LAVALAMP_FIELD=faithful
// (which a build for node does not read from node's environment).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lamp_picture.h"
#include "pc/bus_binding.h"
#include "pc/console_device.h"
#include "pc/machine.h"
#include "sim/blob_field.h"

namespace {

constexpr std::int16_t bandwidth = 8;
constexpr std::uint16_t seed = 2024;
constexpr int min_runs = 2;
constexpr double min_seconds = 2.0;

// The best of a few paintings of the whole field (at least two, over two seconds at least), in
// nanoseconds a wave.
double nanoseconds_per_wave(std::int16_t points) {
  const std::vector<sim::Blob> blobs = bench::scattered_points(seed, points);
  pc::MachineConfig config;
  config.clock = std::make_unique<pc::VirtualClock>();
  config.console = std::make_unique<pc::ScriptedConsole>();
  pc::Machine machine(std::move(config));
  pc::BusBinding binding(machine);
  double best = 1e300;
  const auto first_start = std::chrono::steady_clock::now();
  for (int run = 0;; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (run >= min_runs &&
        std::chrono::duration<double>(start - first_start).count() >= min_seconds)
      break;
    sim::render_field(blobs.data(), points, bandwidth);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best / (double{sim::field_columns} * sim::field_rows * points);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::int16_t> counts;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "faithful") == 0) {
    setenv("LAVALAMP_FIELD", "faithful", 1);
    first = 2;
  }
  for (int i = first; i < argc; ++i)
    counts.push_back(static_cast<std::int16_t>(std::atoi(argv[i])));
  if (counts.empty()) counts = {1, 10, 100, 1000};
  for (const std::int16_t points : counts) {
    std::printf("points %d: %.1f ns a wave\n", points, nanoseconds_per_wave(points));
    std::fflush(stdout);
  }
  return 0;
}
