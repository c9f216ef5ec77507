#include "image/lzw_encoder.h"

#include <algorithm>

namespace image {
namespace {

constexpr int codes_in_table = 4096;
constexpr int widest_code_bits = 12;

// How many recent codes the average length of a string spans, roughly, and the share of its
// length when the table filled below which a full table is cleared: 3 / 4.
constexpr std::int64_t recent_codes = 256;
constexpr std::int64_t clear_below_numerator = 3;
constexpr std::int64_t clear_below_denominator = 4;

// Codes into bytes, least significant bit first, as GIF packs them.
class CodePacker {
 public:
  explicit CodePacker(std::vector<std::uint8_t>& stream) : stream_(stream) {}
  void put(int code, int width) {
    bits_ |= static_cast<std::uint64_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      stream_.push_back(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void flush() {
    if (count_ > 0) stream_.push_back(static_cast<std::uint8_t>(bits_));
    bits_ = 0;
    count_ = 0;
  }

 private:
  std::vector<std::uint8_t>& stream_;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

}  // namespace

void LzwEncoder::encode(const std::uint8_t* entries, const std::uint8_t* alike, std::size_t pixels,
                        int code_bits, Clearing clearing, std::vector<std::uint8_t>& stream) {
  code_bits_ = code_bits;
  const std::size_t row = std::size_t{1} << code_bits;
  children_.resize(std::size_t{codes_in_table} * row);

  const int clear_code = 1 << code_bits;
  const int end_code = clear_code + 1;
  int next_code = end_code + 1;  // the code the table learns next
  int width = code_bits + 1;
  CodePacker packer(stream);
  // A code is written as wide as the decoder reads it: the width grows once the code the decoder
  // learns next no longer fits in it.
  const auto put = [&](int code) {
    packer.put(code, width);
    if (next_code >= (1 << width) && width < widest_code_bits) ++width;
  };
  const auto clear_table = [&] {
    std::fill_n(children_.begin(), row * row, 0);  // the single entries' rows
    next_code = end_code + 1;
    width = code_bits + 1;
  };
  const auto learn = [&](int prefix, std::uint8_t entry) {
    children_[static_cast<std::size_t>(prefix) << code_bits | entry] =
        static_cast<std::uint16_t>(next_code);
    std::fill_n(children_.begin() + static_cast<std::ptrdiff_t>(next_code * row), row, 0);
    ++next_code;
  };

  clear_table();
  put(clear_code);
  int written = -1;  // the code written last, to be learnt one pixel longer; -1 after a clear
  // The average length of the recent strings, and what it was when the table filled; in 1/65536
  // of a pixel.
  std::int64_t recent_length = std::int64_t{1} << 16;
  std::int64_t length_when_full = -1;
  std::size_t at = 0;
  while (at < pixels) {
    if (next_code == codes_in_table) {
      if (length_when_full < 0) length_when_full = recent_length;
      if (clearing == Clearing::when_full ||
          recent_length * clear_below_denominator < length_when_full * clear_below_numerator) {
        put(clear_code);
        clear_table();
        written = -1;
        length_when_full = -1;
      }
    }
    const std::uint8_t start = alike[at];
    if (written >= 0 && next_code < codes_in_table) learn(written, start);

    int code = start;
    std::size_t length = 1;
    while (at + length < pixels) {
      const std::uint8_t colour = alike[at + length];
      const std::uint8_t other = entries[at + length];
      int after = child(code, colour);
      if (after == 0 && other != colour) after = child(code, other);
      if (after == 0) break;
      code = after;
      ++length;
    }
    put(code);
    written = code;
    at += length;
    recent_length += ((static_cast<std::int64_t>(length) << 16) - recent_length) / recent_codes;
  }
  put(end_code);
  packer.flush();
}

}  // namespace image
