#include "host/window/software_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {

// a + (b - a) * weight / 256 on each of the three colour bytes at once.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t red_blue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8;
  const std::uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8;
  return (red_blue & 0xFF00FF) | (green & 0x00FF00);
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
  widened_rows_.assign(std::size_t(std::max(0, picture.width)) * pc::screen_height, 0);
}

void SoftwareScaler::scale(const pc::ScreenPixels& pixels,
                           const std::array<std::uint32_t, 256>& colours, std::uint8_t* out,
                           int pitch) {
  const auto width = static_cast<std::size_t>(picture_.width);
  std::uint32_t row_colours[pc::screen_width];
  for (int y = 0; y < pc::screen_height; ++y) {
    const std::uint8_t* indices = pixels.data() + std::size_t(y) * pc::screen_width;
    for (int x = 0; x < pc::screen_width; ++x) row_colours[x] = colours[indices[x]];
    std::uint32_t* row = widened_rows_.data() + std::size_t(y) * width;
    for (const Span& span : spans_) {
      const std::uint32_t first = row_colours[span.tap.first];
      if (span.tap.weight == 0) {
        std::fill_n(row + span.start, span.length, first);
      } else {
        row[span.start] = blend(first, row_colours[span.tap.second], span.tap.weight);
      }
    }
  }
  for (int y = 0; y < picture_.height; ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(out + std::size_t(y) * pitch);
    const Tap& tap = rows_[y];
    const std::uint32_t* first = widened_rows_.data() + std::size_t(tap.first) * width;
    if (tap.weight == 0) {
      std::memcpy(line, first, width * sizeof(std::uint32_t));
    } else {
      const std::uint32_t* second = widened_rows_.data() + std::size_t(tap.second) * width;
      for (std::size_t x = 0; x < width; ++x) line[x] = blend(first[x], second[x], tap.weight);
    }
  }
}

}  // namespace host
