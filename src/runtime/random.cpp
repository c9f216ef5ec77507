#include "runtime/random.h"

#include "runtime/program_state.h"

namespace runtime {
namespace {

PROGRAM_STATE std::uint32_t next = 1;  // as if seeded with 1, like any C runtime

}  // namespace

void srand(std::uint16_t seed) {
  next = seed;
}

std::int16_t rand() {
  next = next * 1103515245u + 12345u;
  return static_cast<std::int16_t>((next / 65536u) % 32768u);
}

}  // namespace runtime
