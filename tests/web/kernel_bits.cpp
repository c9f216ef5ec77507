// lavalamp-kernel-bits: the fast path's arithmetic, bit for bit, as one line a case: a digest of
// every wave and argument its kernel computes for each squared distance a pixel can have (both
// kinds of point), and of every pixel's mean and bound over whole fields. Built natively (the
// SSE2 kernel) and to WebAssembly for node (the SIMD128 kernel): tests/web/identity.test.mjs
// compares the two, so that the page's kernel is shown to round every operation as SSE2's does,
// for which the bound on its distance from the faithful mean was derived.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fastfield/kernels.h"
#include "fastfield/painting.h"
#include "lamp_picture.h"
#include "sim/blob_field.h"

namespace {

const fastfield::Kernel& kernel() {
#if defined(__wasm_simd128__)
  return fastfield::wasm_simd();
#else
  return fastfield::sse2();
#endif
}

// FNV-1a over the bits of the doubles.
struct Digest {
  std::uint64_t value = 0xcbf29ce484222325;
  void add(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    for (int i = 0; i < 8; ++i) {
      value ^= (bits >> (8 * i)) & 0xFF;
      value *= 0x100000001b3;
    }
  }
};

// Squared distances 0 .. 318^2 + 198^2, each as a sine and as a cosine point, a block at a time.
void print_waves(std::int16_t bandwidth) {
  constexpr int largest = 318 * 318 + 198 * 198;
  constexpr int block = 4096;
  double d2[block], cosine[block], waves[block], arguments[block];
  Digest digest;
  for (int first = 0; first <= largest; first += block / 2) {
    int n = 0;
    for (int square = first; square <= largest && square < first + block / 2; ++square) {
      for (const double c : {0.0, 1.0}) {
        d2[n] = square;
        cosine[n++] = c;
      }
    }
    kernel().waves(d2, cosine, n, bandwidth, waves, arguments);
    for (int i = 0; i < n; ++i) {
      digest.add(waves[i]);
      digest.add(arguments[i]);
    }
  }
  std::printf("waves, bandwidth %d: %016llx\n", bandwidth,
              static_cast<unsigned long long>(digest.value));
}

// Every row's means and bounds of a field of scattered points.
void print_field(std::uint16_t seed, std::int16_t count, std::int16_t bandwidth) {
  const std::vector<sim::Blob> blobs = bench::scattered_points(seed, count);
  // As the painting computes them, the arguments from the field's table.
  std::vector<double> means(fastfield::row_width * sim::field_rows), bounds(means.size());
  fastfield::field_means(kernel(), blobs.data(), count, bandwidth, true, means.data(),
                         bounds.data());
  Digest digest;
  for (std::int32_t row = 0; row < sim::field_rows; ++row) {
    for (int column = 0; column < sim::field_columns; ++column) {
      digest.add(means[row * fastfield::row_width + column]);
      digest.add(bounds[row * fastfield::row_width + column]);
    }
  }
  std::printf("field, seed %u, %d points, bandwidth %d: %016llx\n", seed, count, bandwidth,
              static_cast<unsigned long long>(digest.value));
}

}  // namespace

int main() {
  for (const std::int16_t bandwidth : {1, 8, -5, 32767}) print_waves(bandwidth);
  struct Field {
    std::uint16_t seed;
    std::int16_t count, bandwidth;
  };
  for (const Field& f : {Field{2024, 1, 8}, Field{7, 2, -5}, Field{6, 1, 2}, Field{2024, 10, 8},
                         Field{3, 25, -1}, Field{2024, 100, 3}, Field{11, 300, 16}}) {
    print_field(f.seed, f.count, f.bandwidth);
  }
  return 0;
}
