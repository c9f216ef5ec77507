// DOS's INT 21h as the program's DOS layer calls it: registers in, registers and the carry flag
// out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

struct DosRegisters {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
};

struct DosResult {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  bool carry = false;  // set by DOS on failure, AX then holding the error code
};

inline DosResult int21h(DosRegisters in) {
  DosResult out;
  std::uint32_t eax = in.ax, ebx = in.bx, ecx = in.cx, edx = in.dx;
  __asm__ volatile("int $0x21"
                   : "+a"(eax), "+b"(ebx), "+c"(ecx), "+d"(edx), "=@ccc"(out.carry)
                   :
                   : "esi", "edi", "memory");
  out.ax = static_cast<std::uint16_t>(eax);
  out.bx = static_cast<std::uint16_t>(ebx);
  out.cx = static_cast<std::uint16_t>(ecx);
  out.dx = static_cast<std::uint16_t>(edx);
  return out;
}

// A near pointer's offset in DS: in a .COM every object lies below 64 KB.
inline std::uint16_t near_offset(const void* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

// The segment of the program's environment block, from its PSP (word 2Ch).
inline std::uint16_t environment_segment() {
  std::uint16_t segment;
  __asm__("movw 0x2C, %0" : "=r"(segment));
  return segment;
}

}  // namespace dos

namespace dos {

// The value of NAME in the environment block (NAME=value strings, ended by an empty one),
// copied into `value` with its terminator; false when the name is missing or the value does not
// fit.
bool find_environment_variable(const char* name, char* value, std::size_t size);

}  // namespace dos
