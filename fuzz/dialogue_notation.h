// The dialogue's notation for numbers, written out plainly as a reference for the fuzzers: blanks
// (tab, LF, VT, FF, CR, space) skipped, an optional sign, "0x" or "0X" then hexadecimal digits, a
// leading 0 then octal digits, else decimal digits; digits wrap in 32 bits, the sign applies and
// the low 16 bits are the value, and whether the number fits in those 16 bits is told apart. The
// character after the number is left where it is.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzing {

class NotationReader {
 public:
  explicit NotationReader(std::string text) : input_(std::move(text)) {}

  // One number; false when none is there, and from then on every read fails. Afterwards
  // text() is what the read took from the sign on, fits() whether the number lies within
  // -32768..32767.
  bool read(std::int16_t& value) {
    taken_.clear();
    fits_ = true;
    if (failed_) return false;
    skip_blanks();
    const std::size_t start = pos_;
    bool negative = false;
    if (at() == '+' || at() == '-') negative = input_[pos_++] == '-';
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
    std::uint64_t exact = 0;  // the digits' value, held at 2^40 once past it
    for (int d; (d = digit(at())) >= 0 && static_cast<unsigned>(d) < base; ++pos_) {
      number = number * base + static_cast<std::uint32_t>(d);
      exact = std::min<std::uint64_t>(exact * base + static_cast<std::uint64_t>(d), 1ull << 40);
      digits = true;
    }
    taken_ = input_.substr(start, pos_ - start);
    if (!digits) return !(failed_ = true);
    fits_ = negative ? exact <= 32768 : exact <= 32767;
    if (negative) number = ~number + 1;
    value = static_cast<std::int16_t>(number & 0xFFFF);
    return true;
  }

  const std::string& text() const { return taken_; }
  bool fits() const { return fits_; }

  // Whether nothing but blanks is left.
  bool only_blanks_left() {
    skip_blanks();
    return pos_ == input_.size();
  }

 private:
  void skip_blanks() {
    while (at() == ' ' || (at() >= '\t' && at() <= '\r')) ++pos_;
  }
  int at() const { return pos_ < input_.size() ? static_cast<unsigned char>(input_[pos_]) : -1; }
  static int digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::string input_;
  std::string taken_;  // what the last read took
  bool fits_ = true;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace fuzzing
