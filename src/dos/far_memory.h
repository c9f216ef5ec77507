// Copies between the program's own segment and another one, in real mode. GS is the program's
// register for the other segment: the compiler's code never uses it. Every access names its
// offset in BX, so the assembler encodes 16-bit addressing: an offset can never exceed FFFFh,
// it wraps within the segment as on the 8086. Callers keep each access inside the segment: a
// word or doubleword at FFFDh..FFFFh would cross its end, which a 386 refuses (#GP).
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

inline void load_far_segment(std::uint16_t segment) {
  __asm__ volatile("movw %0, %%gs" : : "r"(segment));
}

inline void far_read(std::uint16_t segment, std::uint16_t offset, void* bytes, std::size_t size) {
  auto* out = static_cast<unsigned char*>(bytes);
  load_far_segment(segment);
  std::size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    std::uint32_t word;
    __asm__ volatile("movl %%gs:(%%bx), %0"
                     : "=r"(word)
                     : "b"(static_cast<std::uint16_t>(offset + i)));
    __builtin_memcpy(out + i, &word, 4);
  }
  for (; i < size; ++i) {
    std::uint8_t byte;
    __asm__ volatile("movb %%gs:(%%bx), %0"
                     : "=q"(byte)
                     : "b"(static_cast<std::uint16_t>(offset + i)));
    out[i] = byte;
  }
}

inline void far_write(std::uint16_t segment, std::uint16_t offset, const void* bytes,
                      std::size_t size) {
  const auto* in = static_cast<const unsigned char*>(bytes);
  load_far_segment(segment);
  std::size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    std::uint32_t word;
    __builtin_memcpy(&word, in + i, 4);
    __asm__ volatile("movl %0, %%gs:(%%bx)"
                     :
                     : "r"(word), "b"(static_cast<std::uint16_t>(offset + i))
                     : "memory");
  }
  for (; i < size; ++i) {
    __asm__ volatile("movb %0, %%gs:(%%bx)"
                     :
                     : "q"(in[i]), "b"(static_cast<std::uint16_t>(offset + i))
                     : "memory");
  }
}

}  // namespace dos
