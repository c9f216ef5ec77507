#pragma once

#include <cstdint>

#include "hw/dos.h"

namespace runtime {

// An uninitialised block of at least `size` bytes (0 counts as 1). Never returns null: when the
// heap cannot supply the block the program ends with "Abnormal program termination", status 3.
dos::MemoryAddress allocate_block(std::uint16_t size);

// Forgets every block, as a fresh program image starts with.
void heap_reset();

}  // namespace runtime
