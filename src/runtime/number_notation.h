// The runtime's notation for an integer, wherever its characters come from: white space skipped,
// one optional sign, "0x" for hexadecimal digits, a leading "0" for octal, else decimal; digits
// wrap in 32 bits, the sign applies, and the low 16 bits are the value. The character that ends
// the number is put back.
#pragma once

#include <cstdint>

namespace runtime {

inline constexpr int end_of_text = -1;

inline bool is_number_blank(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// How many characters of a number's spelling are kept; a longer one is cut there.
inline constexpr int typed_number_size = 24;

// What one read took besides the value: its characters as typed, from the sign to the last digit
// (when the read failed: what it took before it found no digit, such as "-" or "0x"), and whether
// the number they spell lies within -32768..32767, so that the low 16 bits are the number itself.
struct TypedNumber {
  char text[typed_number_size + 1];  // zero-terminated; ending in "..." when cut
  int length;                        // characters taken; more than `text` holds when it was cut
  bool fits;
};

// Reads through `source.next()` (a character, or end_of_text) and `source.unread(c)`. Stores the
// value and returns true, or returns false with the target untouched when no digit stands where
// one is required. `typed` is filled either way.
template <typename Source>
bool read_number(Source& source, std::int16_t* target, TypedNumber* typed) {
  auto digit_value = [](int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
  };
  typed->length = 0;
  typed->fits = true;
  auto take = [&](int c) {
    if (typed->length < typed_number_size) typed->text[typed->length] = static_cast<char>(c);
    ++typed->length;
    return source.next();
  };

  int c = source.next();
  while (is_number_blank(c)) c = source.next();

  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = take(c);
  }

  int base = 10;
  bool have_digit = false;
  if (c == '0') {
    have_digit = true;
    c = take(c);
    if (c == 'x' || c == 'X') {
      base = 16;
      have_digit = false;  // "0x" needs a hexadecimal digit after it
      c = take(c);
    } else {
      base = 8;
    }
  }

  std::uint32_t value = 0;
  // The digits' value beside the wrapping one, held once it passes 32768: enough to tell
  // whether the number fits in 16 bits.
  std::uint32_t magnitude = 0;
  while (c != end_of_text && digit_value(c) < base) {
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit_value(c));
    if (magnitude <= 32768)
      magnitude =
          magnitude * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit_value(c));
    have_digit = true;
    c = take(c);
  }
  source.unread(c);
  if (typed->length > typed_number_size) {
    typed->text[typed_number_size - 3] = typed->text[typed_number_size - 2] =
        typed->text[typed_number_size - 1] = '.';
  }
  typed->text[typed->length < typed_number_size ? typed->length : typed_number_size] = '\0';

  if (!have_digit) return false;
  typed->fits = negative ? magnitude <= 32768 : magnitude <= 32767;
  if (negative) value = 0u - value;
  *target = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return true;
}

}  // namespace runtime
