// The DOS services the program's runtime calls (INT 21h), one function per service used.
// They reach the emulated PC bound to the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

inline constexpr int stdin_handle = 0;
inline constexpr int stdout_handle = 1;
inline constexpr int stderr_handle = 2;

// Function 3Fh: read from a handle. At the console this delivers at most one line, ending in the
// line break; 0 means end of input.
std::size_t read_handle(int handle, char* buffer, std::size_t size);

// Function 40h: write to a handle; gives the number of bytes written.
std::size_t write_handle(int handle, const char* bytes, std::size_t size);

// Function 4400h: is the handle a character device (the console) rather than a file?
bool is_character_device(int handle);

// Function 0Bh: is a keyboard character waiting? Consumes nothing.
bool key_available();

// Function 07h: wait for one keyboard character and take it, without echo. An extended key gives
// 0 on one call and its scan code on the next.
std::uint8_t read_key_no_echo();

// Functions 2Ah and 2Ch: the local calendar date and time.
struct DateTime {
  int year;   // 1980..2099
  int month;  // 1..12
  int day;    // 1..31
  int hour;
  int minute;
  int second;
  int hundredths;
};
DateTime get_date_time();

// The address of memory the runtime's heap hands out. Natively a pointer. On DOS the heap is a
// memory block of its own outside the program's 64 KB segment, and an address is a segment whose
// first byte lies at offset 0: the heap hands out whole paragraphs, so every block it gives
// starts at offset 0 of a segment of its own.
#if defined(LAVALAMP_DOS)
struct MemoryAddress {
  std::uint16_t segment;

  // `bytes` is a whole number of paragraphs.
  friend constexpr MemoryAddress operator+(MemoryAddress a, std::size_t bytes) {
    return {static_cast<std::uint16_t>(a.segment + bytes / 16)};
  }
  friend constexpr bool operator==(MemoryAddress a, std::nullptr_t) { return a.segment == 0; }
};

// Copies between the program's segment and `size` bytes at segment:offset, through a segment
// register of the program's own with 16-bit offsets.
inline void far_read(std::uint16_t segment, std::uint16_t offset, void* bytes, std::size_t size);
inline void far_write(std::uint16_t segment, std::uint16_t offset, const void* bytes,
                      std::size_t size);
#else
using MemoryAddress = std::byte*;
#endif

// The memory the runtime's heap may hand out: the program's free memory above its image.
struct Arena {
  MemoryAddress base;
  std::size_t size;
};
Arena heap_arena();

// Function 4Ch: end the program with an exit code. Does not return.
[[noreturn]] void terminate(int exit_code);

}  // namespace dos

#if defined(LAVALAMP_DOS)
#include "dos/far_memory.h"  // the far copies inline: the field reads a record per wave
#endif
