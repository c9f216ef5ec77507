#include "runtime/heap.h"

#include <cstddef>

#include "hw/dos.h"
#include "runtime/abort.h"
#include "runtime/program_state.h"

namespace runtime {
namespace {

constexpr std::size_t paragraph = 16;  // DOS hands out memory in 16-byte paragraphs

PROGRAM_STATE std::size_t heap_used = 0;

}  // namespace

dos::MemoryAddress allocate_block(std::uint16_t size) {
  const dos::Arena arena = dos::heap_arena();
  const std::size_t wanted = size == 0 ? 1 : size;
  const std::size_t rounded = (wanted + paragraph - 1) / paragraph * paragraph;
  if (arena.base == nullptr || rounded > arena.size - heap_used) abnormal_termination();
  const dos::MemoryAddress block = arena.base + heap_used;
  heap_used += rounded;
  return block;
}

void heap_reset() {
  heap_used = 0;
}

}  // namespace runtime
