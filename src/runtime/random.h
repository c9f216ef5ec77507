#pragma once

#include <cstdint>

namespace runtime {

// The portable generator of the C standard's own example: one seed, one sequence, on every
// machine.
void srand(std::uint16_t seed);
std::int16_t rand();  // 0..32767

}  // namespace runtime
