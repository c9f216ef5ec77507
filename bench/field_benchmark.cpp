// One wave of the field, three ways, side by side: the program's render_field on the emulated
// PC, its own loop (the fast path left out); a floor loop of nothing but the x87 instructions each
// wave needs; and the same field through the C library's sqrtl, sinl and cosl. Ends with a table of
// nanoseconds per wave and the ratios between them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_pc.h"
#include "lamp_picture.h"
#include "sim/blob_field.h"

namespace {

constexpr std::int16_t bandwidth = 8;
constexpr std::uint16_t seed = 2024;
constexpr double pixels = 319.0 * 199.0;

using Picture = std::vector<std::uint8_t>;

#if defined(__x86_64__) || defined(__i386__)

// The floor: per wave an integer load of d2, FSQRT, a division by the bandwidth, the rounding to
// a double (a store and a load), FSIN or FCOS, and the addition to the sum with its rounding;
// per pixel the mean, its sine, the scaling and the truncating store. Nothing else.
void floor_field(const sim::Blob* blobs, std::int16_t count, std::int16_t divisor, Picture& out) {
  const std::int32_t count32 = count;
  const std::uint16_t truncating = [] {
    std::uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return static_cast<std::uint16_t>(cw | 0x0C00);
  }();
  std::uint16_t nearest;
  __asm__ volatile("fnstcw %0" : "=m"(nearest));
  const float scale = 128.0f;
  for (std::int32_t row = 0; row < 199; ++row) {
    for (std::int32_t column = 0; column < 319; ++column) {
      double sum = 0.0;
      for (std::int32_t i = 0; i < count32; ++i) {
        const std::int32_t dx = column - blobs[i].x;
        const std::int32_t dy = row - blobs[i].y;
        const std::int32_t d2 = dx * dx + dy * dy;
        double argument;
        __asm__(
            "fildl %[d2]\n\t"
            "fsqrt\n\t"
            "fidivs %[bw]\n\t"
            "fstpl %[arg]"
            : [arg] "=m"(argument)
            : [d2] "m"(d2), [bw] "m"(divisor));
        if (blobs[i].is_sine) {
          __asm__(
              "fldl %[arg]\n\t"
              "fsin\n\t"
              "faddl %[sum]\n\t"
              "fstpl %[sum]"
              : [sum] "+m"(sum)
              : [arg] "m"(argument));
        } else {
          __asm__(
              "fldl %[arg]\n\t"
              "fcos\n\t"
              "faddl %[sum]\n\t"
              "fstpl %[sum]"
              : [sum] "+m"(sum)
              : [arg] "m"(argument));
        }
      }
      double mean;
      std::int32_t index;
      __asm__(
          "fldl %[sum]\n\t"
          "fidivl %[n]\n\t"
          "fstpl %[mean]\n\t"
          "fldl %[mean]\n\t"
          "fsin\n\t"
          "fmuls %[scale]\n\t"
          "fldcw %[trunc]\n\t"
          "fistpl %[index]\n\t"
          "fldcw %[near]"
          : [mean] "=m"(mean), [index] "=m"(index)
          : [sum] "m"(sum), [n] "m"(count32), [scale] "m"(scale), [trunc] "m"(truncating),
            [near] "m"(nearest));
      out[row * 320 + column] = static_cast<std::uint8_t>(index < 0 ? -index : index);
    }
  }
}

#endif

// The same field with the C library's extended functions and the same rounding points.
void libm_field(const sim::Blob* blobs, std::int16_t count, std::int16_t divisor, Picture& out) {
  for (std::int32_t row = 0; row < 199; ++row) {
    for (std::int32_t column = 0; column < 319; ++column) {
      double sum = +0.0;
      for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t dx = column - blobs[i].x;
        const std::int32_t dy = row - blobs[i].y;
        const std::int32_t d2 = dx * dx + dy * dy;
        const long double root = sqrtl(static_cast<double>(d2));
        const auto argument = static_cast<double>(root / static_cast<long double>(divisor));
        const long double wave = blobs[i].is_sine ? sinl(argument) : cosl(argument);
        sum = static_cast<double>(static_cast<long double>(sum) + wave);
      }
      const auto mean =
          static_cast<double>(static_cast<long double>(sum) / static_cast<long double>(count));
      const auto index = static_cast<std::int16_t>(static_cast<std::int64_t>(sinl(mean) * 128.0L));
      out[row * 320 + column] = static_cast<std::uint8_t>(index < 0 ? -index : index);
    }
  }
}

void set_wave_counter(benchmark::State& state, std::int16_t count) {
  // Seconds per wave, shown with an SI prefix ("n" for nanoseconds).
  state.counters["per_wave"] = benchmark::Counter(
      pixels * count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RenderField(benchmark::State& state) {
  const auto count = static_cast<std::int16_t>(state.range(0));
  const std::vector<sim::Blob> blobs = bench::scattered_points(seed, count);
  bench::VirtualMachine pc;
  pc::BusBinding binding(pc.machine());
  for (auto _ : state) {
    sim::render_field(blobs.data(), count, bandwidth);
    benchmark::ClobberMemory();
  }
  set_wave_counter(state, count);
}

#if defined(__x86_64__) || defined(__i386__)
void BM_X87Floor(benchmark::State& state) {
  const auto count = static_cast<std::int16_t>(state.range(0));
  const std::vector<sim::Blob> blobs = bench::scattered_points(seed, count);
  Picture picture(320 * 200);
  for (auto _ : state) {
    floor_field(blobs.data(), count, bandwidth, picture);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
  set_wave_counter(state, count);
}
#endif

void BM_LibmField(benchmark::State& state) {
  const auto count = static_cast<std::int16_t>(state.range(0));
  const std::vector<sim::Blob> blobs = bench::scattered_points(seed, count);
  Picture picture(320 * 200);
  for (auto _ : state) {
    libm_field(blobs.data(), count, bandwidth, picture);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
  set_wave_counter(state, count);
}

// Interleaved per count, so that the three of one count run under the same conditions.
void register_all() {
  for (int count : {1, 10, 100}) {
    benchmark::RegisterBenchmark("render_field", BM_RenderField)->Arg(count);
#if defined(__x86_64__) || defined(__i386__)
    benchmark::RegisterBenchmark("x87_floor", BM_X87Floor)->Arg(count);
#endif
    benchmark::RegisterBenchmark("libm_field", BM_LibmField)->Arg(count);
  }
}

// Collects ns per wave by benchmark and count, over all repetitions, for the closing table of
// medians.
class WaveTable : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const auto it = run.counters.find("per_wave");
      if (it == run.counters.end()) continue;
      ns_[{run.run_name.function_name, std::stoi(run.run_name.args)}].push_back(it->second.value *
                                                                                1e9);
    }
  }

  void print_table() const {
    std::printf(
        "\npoints  render_field  x87_floor  libm_field  (ns/wave)  field/floor  libm/field\n");
    for (int count : {1, 10, 100}) {
      const double field = median("render_field", count);
      const double floor = median("x87_floor", count);
      const double libm = median("libm_field", count);
      std::printf("%6d  %12.2f  %9.2f  %10.2f             %11.3f  %10.2f\n", count, field, floor,
                  libm, field / floor, libm / field);
    }
  }

 private:
  double median(const std::string& name, int count) const {
    const auto it = ns_.find({name, count});
    if (it == ns_.end() || it->second.empty()) return NAN;
    std::vector<double> s = it->second;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
  }
  std::map<std::pair<std::string, int>, std::vector<double>> ns_;
};

}  // namespace

int main(int argc, char** argv) {
  // render_field's own loop, against the floor of its x87 work: not the fast path
  // (bench/fast_field_time.cpp measures that).
  setenv("LAVALAMP_FIELD", "faithful", 1);
  benchmark::Initialize(&argc, argv);
  register_all();
  WaveTable table;
  benchmark::RunSpecifiedBenchmarks(&table);
  table.print_table();
  benchmark::Shutdown();
  return 0;
}
