// GIF's LZW compression of one frame, for frames whose pixels may each be written as either of
// two table entries that show alike (a pixel that keeps its colour may be transparent, or that
// colour drawn again).
//
// The stream is the standard one every GIF decoder reads: codes from the minimum code size plus
// one bits wide up to 12, least significant bit first; each code stands for the longest string
// of pixels the table knows, and teaches the decoder that string followed by the first pixel of
// the next. Within that, this encoder chooses two things a plain one cannot:
//   - at a pixel with two entries, the one that continues the known string, the colour itself
//     when both do;
//   - when to clear the table: at once when it is full, as most encoders do, or later. A full
//     table may be kept while its strings stay as long as when it filled, and cleared once they
//     have fallen to three quarters of that: a smooth picture that changes slowly is served well
//     by an old table far longer than by starting afresh every 4093 codes. Which pays depends on
//     the picture, so the caller may try both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace image {

class LzwEncoder {
 public:
  enum class Clearing : std::uint8_t { when_full, when_strings_shorten };

  // `entries` and `alike` hold `pixels` table entries each, equal where a pixel has one entry,
  // all below 2^code_bits; code_bits from 2 to 8. The stream goes to `stream`, without the
  // minimum code size byte and not yet cut into sub-blocks.
  void encode(const std::uint8_t* entries, const std::uint8_t* alike, std::size_t pixels,
              int code_bits, Clearing clearing, std::vector<std::uint8_t>& stream);

 private:
  // The code of the string of `code` followed by `entry`; 0 when the table does not know it (0
  // is the single entry 0's own code, which never follows another).
  int child(int code, std::uint8_t entry) const {
    return children_[static_cast<std::size_t>(code) << code_bits_ | entry];
  }

  int code_bits_ = 0;
  // Each code's row of children, one a possible entry: a trie that needs clearing only row by
  // row, as its codes are made.
  std::vector<std::uint16_t> children_;
};

}  // namespace image
