// The field painted sooner, with the same pixels: each pixel's mean in doubles, many pixels at a
// time, with a bound on its distance from the mean the faithful loop computes. Where that bound
// leaves one colour index possible, it is the pixel's; elsewhere the faithful loop computes the
// pixel. The pixels reach the screen as the faithful loop puts them: row by row, left to right.
//
// Natively on x86-64, and in the page where WebAssembly has its SIMD (there the faithful loop it
// falls back to is the extended arithmetic in software): the DOS program and the native builds
// with the extended arithmetic in software keep the faithful loop alone, and so does any run with
// LAVALAMP_FIELD=faithful.
// docs/fast-field.md gives the argument.
#pragma once

#include <cstdint>

#include "runtime/far_table.h"

namespace sim {
struct Blob;
}

namespace fastfield {

#if (defined(__x86_64__) && !defined(LAVALAMP_SOFT_EXTENDED) && !defined(LAVALAMP_DOS)) || \
    (defined(__wasm_simd128__) && !defined(LAVALAMP_DOS))
#define LAVALAMP_FAST_FIELD 1

// Paints the field and returns true; false, painting nothing, where the faithful loop is to
// paint it: LAVALAMP_FIELD=faithful, a count below 1, a bandwidth of 0 or a point outside the
// field.
bool paint_field(runtime::FarTable<const sim::Blob> blobs, std::int16_t blob_count,
                 std::int16_t bandwidth);

#else

inline bool paint_field(runtime::FarTable<const sim::Blob>, std::int16_t, std::int16_t) {
  return false;
}

#endif

}  // namespace fastfield
