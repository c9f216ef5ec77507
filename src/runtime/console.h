// The console streams: text out to DOS handle 1, integers in from handle 0, in the notation of a
// C runtime's formatted input.
#pragma once

#include <cstdint>

namespace runtime {

// Writes the text to standard output; each "\n" goes out as the host's line break. Flushed at
// once when the output is a terminal.
void console_write(const char* text);

// Writes the text to standard error, unbuffered.
void console_write_error(const char* text);

// Reads one integer into *target: white space skipped, an optional sign, "0x" for hexadecimal,
// a leading "0" for octal, else decimal; digits wrap in 32 bits and the low 16 are stored. The
// character that ends the number stays for the next read. Flushes standard output first. When
// no number can be read the target keeps its value and the stream stays failed.
void console_read_int(std::int16_t* target);

// True once a read has failed; every later read then fails as well.
bool console_input_failed();

// Writes out what standard output holds; false once any write to it has failed.
bool console_flush();

// Forgets all stream state, as a fresh program image starts with.
void console_reset();

}  // namespace runtime
