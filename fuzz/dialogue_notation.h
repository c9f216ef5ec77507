// The dialogue's notation for numbers, written out plainly as a reference for the fuzzers: blanks
// (tab, LF, VT, FF, CR, space) skipped, an optional sign, "0x" or "0X" then hexadecimal digits, a
// leading 0 then octal digits, else decimal digits; digits wrap in 32 bits, the sign applies and
// the low 16 bits are the value. The character after the number is left where it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzing {

class NotationReader {
 public:
  explicit NotationReader(std::string text) : text_(std::move(text)) {}

  // One number; false when none is there, and from then on every read fails.
  bool read(std::int16_t& value) {
    if (failed_) return false;
    skip_blanks();
    bool negative = false;
    if (at() == '+' || at() == '-') negative = text_[pos_++] == '-';
    unsigned base = 10;
    bool digits = false;
    if (at() == '0') {
      ++pos_;
      if (at() == 'x' || at() == 'X') {
        ++pos_;
        base = 16;
      } else {
        base = 8;
        digits = true;  // the 0 itself
      }
    }
    std::uint32_t number = 0;
    for (int d; (d = digit(at())) >= 0 && static_cast<unsigned>(d) < base; ++pos_) {
      number = number * base + static_cast<std::uint32_t>(d);
      digits = true;
    }
    if (!digits) return !(failed_ = true);
    if (negative) number = ~number + 1;
    value = static_cast<std::int16_t>(number & 0xFFFF);
    return true;
  }

  // Whether nothing but blanks is left.
  bool only_blanks_left() {
    skip_blanks();
    return pos_ == text_.size();
  }

 private:
  void skip_blanks() {
    while (at() == ' ' || (at() >= '\t' && at() <= '\r')) ++pos_;
  }
  int at() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
  static int digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::string text_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace fuzzing
