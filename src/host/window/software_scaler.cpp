#include "host/window/software_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {

// a + (b - a) * weight / 256 on each of the three low bytes at once; the fourth (unused, or an
// alpha every colour shares) as a's.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t red_blue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8;
  const std::uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8;
  return (a & 0xFF000000) | (red_blue & 0xFF00FF) | (green & 0x00FF00);
}

}  // namespace

std::vector<SoftwareScaler::Tap> SoftwareScaler::taps(int output, int source, int factor) {
  std::vector<Tap> result(static_cast<std::size_t>(std::max(0, output)));
  const int prescaled = source * factor;
  for (int i = 0; i < output; ++i) {
    // The output pixel's centre in the prescaled picture, between two of its pixel centres.
    const double at = std::clamp((i + 0.5) * prescaled / output - 0.5, 0.0, prescaled - 1.0);
    const int left = static_cast<int>(at);
    const int right = std::min(left + 1, prescaled - 1);
    Tap& tap = result[i];
    tap.first = left / factor;
    tap.second = right / factor;
    if (tap.first != tap.second) {
      tap.weight = static_cast<std::uint32_t>(std::lround((at - left) * 256));
    }
    if (tap.weight == 0) tap.second = tap.first;
  }
  return result;
}

void SoftwareScaler::resize(PixelSize picture, PixelSize factors) {
  picture_ = picture;
  columns_ = taps(picture.width, pc::screen_width, factors.width);
  // Runs of columns that repeat one emulated pixel are filled at once; a blended column is a run
  // of its own.
  spans_.clear();
  for (int x = 0; x < picture.width; ++x) {
    const Tap& tap = columns_[x];
    if (!spans_.empty() && tap.weight == 0 && spans_.back().tap.weight == 0 &&
        spans_.back().tap.first == tap.first) {
      ++spans_.back().length;
    } else {
      spans_.push_back({x, 1, tap});
    }
  }
  rows_ = taps(picture.height, pc::screen_height, factors.height);
}

// Each output row is either a copy of the row above it (the same emulated row, unblended), or
// made from the emulated rows' colours directly: repeated along the spans, blended where a span
// or the row falls between two emulated pixels. Every pixel is written once.
void SoftwareScaler::scale(const pc::ScreenPixels& pixels,
                           const std::array<std::uint32_t, 256>& colours, std::uint8_t* out,
                           int pitch) {
  for (std::size_t i = 0; i < pixels.size(); ++i) source_colours_[i] = colours[pixels[i]];
  const auto width = static_cast<std::size_t>(picture_.width);
  const std::uint32_t* previous_line = nullptr;
  const Tap* previous_tap = nullptr;
  for (int y = 0; y < picture_.height; ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(out + std::size_t(y) * pitch);
    const Tap& tap = rows_[y];
    if (previous_tap && tap.weight == 0 && previous_tap->weight == 0 &&
        previous_tap->first == tap.first) {
      std::memcpy(line, previous_line, width * sizeof(std::uint32_t));
    } else {
      const std::uint32_t* first =
          source_colours_.data() + std::size_t(tap.first) * pc::screen_width;
      const std::uint32_t* second =
          source_colours_.data() + std::size_t(tap.second) * pc::screen_width;
      for (const Span& span : spans_) {
        const Tap& column = span.tap;
        if (column.weight == 0) {
          const std::uint32_t upper = first[column.first];
          const std::uint32_t colour =
              tap.weight == 0 ? upper : blend(upper, second[column.first], tap.weight);
          std::fill_n(line + span.start, span.length, colour);
        } else {
          const std::uint32_t upper =
              blend(first[column.first], first[column.second], column.weight);
          line[span.start] =
              tap.weight == 0
                  ? upper
                  : blend(upper, blend(second[column.first], second[column.second], column.weight),
                          tap.weight);
        }
      }
    }
    previous_line = line;
    previous_tap = &tap;
  }
}

}  // namespace host
