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

// The memory the runtime's heap may hand out: the program's free memory above its image.
struct Arena {
  std::byte* base;
  std::size_t size;
};
Arena heap_arena();

// Function 4Ch: end the program with an exit code. Does not return.
[[noreturn]] void terminate(int exit_code);

}  // namespace dos
