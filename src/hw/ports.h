// The PC as the program's own code sees it: byte-wide port I/O, real-mode memory addressed by
// segment and offset, and the video BIOS. On the original machine these were IN/OUT instructions,
// far pointer stores and INT 10h; here they reach the emulated PC bound to the calling thread.
#pragma once

#include <cstdint>

namespace hw {

// OUT dx, al / IN al, dx.
void out(std::uint16_t port, std::uint8_t value);
std::uint8_t in(std::uint16_t port);

// A real-mode far pointer, stored as the 8086 stores it: offset word, then segment word.
struct FarPointer {
  std::uint16_t offset;
  std::uint16_t segment;
};

// MOV es:[di], al: one byte into memory at segment:offset.
void poke_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);

// INT 10h with the given AX; the BIOS's answer is not returned, as the program never looks at it.
void int10h(std::uint16_t ax);

}  // namespace hw
