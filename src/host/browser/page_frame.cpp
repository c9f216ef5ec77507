#include "host/browser/page_frame.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace host {

void frame_to_rgba(const pc::Frame& frame, std::vector<std::uint32_t>& rgba) {
  rgba.resize(pc::screen_bytes);
  // Little-endian words: red in the lowest byte, as ImageData holds it.
  std::array<std::uint32_t, 256> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const pc::Rgb8 c = frame.colours[i];
    colours[i] = 0xFF000000u | std::uint32_t{c.blue} << 16 | std::uint32_t{c.green} << 8 | c.red;
  }
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = colours[frame.pixels[i]];
}

RowSpan changed_rows(const std::vector<std::uint32_t>& before,
                     const std::vector<std::uint32_t>& after) {
  const int width = pc::screen_width;
  const int rows = static_cast<int>(after.size()) / width;
  if (before.size() != after.size()) return {0, rows};
  const auto first = std::mismatch(before.begin(), before.end(), after.begin()).first;
  if (first == before.end()) return {};
  const auto last = std::mismatch(before.rbegin(), before.rend(), after.rbegin()).first;
  const auto first_index = static_cast<int>(first - before.begin());
  const auto last_index = static_cast<int>(std::distance(last, before.rend())) - 1;
  return {first_index / width, last_index / width + 1};
}

}  // namespace host
