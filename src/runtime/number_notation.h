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

// Reads through `source.next()` (a character, or end_of_text) and `source.unread(c)`. Stores the
// value and returns true, or returns false with the target untouched when no digit stands where
// one is required.
template <typename Source>
bool read_number(Source& source, std::int16_t* target) {
  auto digit_value = [](int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
  };

  int c = source.next();
  while (is_number_blank(c)) c = source.next();

  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = source.next();
  }

  int base = 10;
  bool have_digit = false;
  if (c == '0') {
    have_digit = true;
    c = source.next();
    if (c == 'x' || c == 'X') {
      base = 16;
      have_digit = false;  // "0x" needs a hexadecimal digit after it
      c = source.next();
    } else {
      base = 8;
    }
  }

  std::uint32_t value = 0;
  while (c != end_of_text && digit_value(c) < base) {
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit_value(c));
    have_digit = true;
    c = source.next();
  }
  source.unread(c);

  if (!have_digit) return false;
  if (negative) value = 0u - value;
  *target = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return true;
}

}  // namespace runtime
