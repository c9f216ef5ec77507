// The fast path's parts, for the tests and the benchmark: the index a mean and its bound decide,
// and the painting with a chosen kernel.
#pragma once

#include <cstdint>

#include "fastfield/kernels.h"

namespace sim {
struct Blob;
}

namespace fastfield {

// The colour index floor(128 |sin(mean)|) of the x87 (FSIN, the product, the truncation) for
// every mean within `bound` of `mean`, when they all have the same one; -1 when they may not.
int decided_index(double mean, double bound);

// Paints the field as paint_field does, with this kernel, its rows' means computed on this many
// threads beside the painting one (1: on the painting thread alone); returns how many pixels the
// faithful loop computed. count >= 1, bandwidth != 0, every point inside the field.
long paint_field_with(const Kernel& kernel, const sim::Blob* blobs, std::int16_t blob_count,
                      std::int16_t bandwidth, int threads);

// Every row's means and bounds as paint_field_with computes them with this kernel, row_width of
// each for each of the field's rows; the arguments read from the field's table of them (as from
// a few points on) or, with `tabled` false, computed by the kernel.
void field_means(const Kernel& kernel, const sim::Blob* blobs, std::int16_t blob_count,
                 std::int16_t bandwidth, bool tabled, double* means, double* bounds);

// The threads paint_field uses: one for each core.
int painting_threads();

// The kernel paint_field uses: the widest this processor runs.
const Kernel& best_kernel();

}  // namespace fastfield
