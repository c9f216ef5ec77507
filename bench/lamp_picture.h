// The lamp's picture and palette as the program makes them, produced on an emulated PC in
// virtual time so that a benchmark gets the real thing in no time.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pc/machine.h"
#include "sim/blob_field.h"

namespace bench {

// The points the program scatters after srand(seed).
std::vector<sim::Blob> scattered_points(std::uint16_t seed, std::int16_t count);

// The field painted from those points, and the palette at every retrace of `steps` rotation
// steps: four palettes a step, the in-between quarter states included. palettes[0] is the ramp.
struct LampCycle {
  pc::ScreenPixels pixels{};
  std::vector<pc::Palette> palettes;
};
LampCycle record_lamp(std::uint16_t seed, std::int16_t count, std::int16_t bandwidth, int steps);

// The red ramp as the program loads it.
pc::Palette palette_ramp();

// Whether `palette` is the ramp rotated by k whole steps.
bool rotated_by(const pc::Palette& palette, const pc::Palette& ramp, int k);

// k when `palette` is the ramp rotated by k whole steps (0..127), nothing for a state in the
// middle of a step.
std::optional<int> whole_rotation(const pc::Palette& palette, const pc::Palette& ramp);

}  // namespace bench
