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

// What the last console_read_int took, as typed: the number from its sign to its last digit,
// ending in "..." when cut at typed_number_size characters. After a failed read: what it took
// before it found no digit ("", "-", "0x").
const char* console_number_text();

// True when the number the last read took lies outside -32768..32767: the target holds its low
// 16 bits, as always, but they are not the number typed.
bool console_number_overflowed();

// What stood on the line after the last read's number, or where its number was missing, still
// unread: the characters up to the line break, as far as the line has come in; ending in "..."
// when cut at rest_of_line_size.
inline constexpr int rest_of_line_size = 40;
const char* console_rest_of_line();

// Ends the line the screen stands on when a prompt, or an answer ended without Enter, left it
// open, so that what follows begins a line of its own. Flushes standard output.
void console_start_line();

// Writes out what standard output holds; false once any write to it has failed.
bool console_flush();

// Forgets all stream state, as a fresh program image starts with.
void console_reset();

}  // namespace runtime
