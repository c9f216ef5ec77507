#include "host/terminal/sixel_picture.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace host {
namespace {

// An 8-bit intensity as sixel's whole percent, the nearest: within 3 of 255 when widened back.
int percent_of(std::uint8_t value) {
  return (value * 100 + 127) / 255;
}

void put_run(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

SixelLayout fit_sixel_picture(int columns, int rows, int cell_width_px, int cell_height_px,
                              int max_width_px, int max_height_px) {
  SixelLayout layout;
  if (columns <= 0 || rows <= 1 || cell_width_px <= 0 || cell_height_px <= 0) return layout;
  const long area_width = long{columns} * cell_width_px;
  const long area_height = long{rows - 1} * cell_height_px;  // off the last row
  const long k = std::min({area_width / 4, area_height / 3, long{max_width_px} / 4,
                           long{max_height_px} / 3, long{4096}});
  if (k <= 0) return layout;
  layout.width_px = static_cast<int>(4 * k);
  layout.height_px = static_cast<int>(3 * k);
  const auto cell_nearest = [](long offset_px, int cell_px, long room_px) {
    const long cell = (offset_px + cell_px / 2) / cell_px;
    return static_cast<int>(std::max(0L, std::min(cell, room_px / cell_px)));
  };
  layout.left_column =
      cell_nearest((area_width - layout.width_px) / 2, cell_width_px, area_width - layout.width_px);
  layout.top_row = cell_nearest((long{rows} * cell_height_px - layout.height_px) / 2,
                                cell_height_px, area_height - layout.height_px);
  return layout;
}

void encode_sixel(const pc::Frame& frame, const SixelLayout& layout, std::string& out,
                  int colour_registers) {
  const int width = layout.width_px, height = layout.height_px;
  if (width <= 0 || height <= 0) return;
  std::vector<int> source_column(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) source_column[x] = x * pc::screen_width / width;

  // One register for each colour shown, in the order the picture first shows it.
  std::array<bool, 256> shown{};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row =
        &frame.pixels[std::size_t(y * pc::screen_height / height) * pc::screen_width];
    for (int x = 0; x < width; ++x) shown[row[source_column[x]]] = true;
  }
  // The colours in percents, coarsened until the terminal's registers hold them all.
  std::array<int, 256> register_of{};
  std::vector<int> register_colours;  // percents r << 16 | g << 8 | b
  const auto colour_at = [&frame](int i, int step) {
    const pc::Rgb8& c = frame.colours[i];
    const auto coarse = [step](int percent) {
      return std::min(100, (percent + step / 2) / step * step);
    };
    return coarse(percent_of(c.red)) << 16 | coarse(percent_of(c.green)) << 8 |
           coarse(percent_of(c.blue));
  };
  for (int step = 1; step <= 100; ++step) {
    register_colours.clear();
    for (int i = 0; i < 256; ++i) {
      if (!shown[i]) continue;
      const int colour = colour_at(i, step);
      const auto known = std::find(register_colours.begin(), register_colours.end(), colour);
      register_of[i] = static_cast<int>(known - register_colours.begin());
      if (known == register_colours.end()) register_colours.push_back(colour);
    }
    if (static_cast<int>(register_colours.size()) <= std::max(2, colour_registers)) break;
  }
  out += "\x1bP0;1;0q\"1;1;";
  out += std::to_string(width);
  out += ';';
  out += std::to_string(height);
  for (std::size_t reg = 0; reg < register_colours.size(); ++reg) {
    const int colour = register_colours[reg];
    out += '#';
    out += std::to_string(reg);
    out += ";2;";
    out += std::to_string(colour >> 16);
    out += ';';
    out += std::to_string(colour >> 8 & 0xFF);
    out += ';';
    out += std::to_string(colour & 0xFF);
  }

  // Each band: the six bits of each register's pixels by column, and how far each reaches.
  const std::size_t registers = register_colours.size();
  std::vector<std::uint8_t> bits(registers * std::size_t(width), 0);
  std::vector<int> first(registers), last(registers);
  for (int top = 0; top < height; top += 6) {
    std::fill(first.begin(), first.end(), width);
    std::fill(last.begin(), last.end(), -1);
    const int band_rows = std::min(6, height - top);
    for (int r = 0; r < band_rows; ++r) {
      const std::uint8_t* row =
          &frame.pixels[std::size_t((top + r) * pc::screen_height / height) * pc::screen_width];
      for (int x = 0; x < width; ++x) {
        const int reg = register_of[row[source_column[x]]];
        bits[std::size_t(reg) * width + x] |= static_cast<std::uint8_t>(1u << r);
        first[reg] = std::min(first[reg], x);
        last[reg] = std::max(last[reg], x);
      }
    }
    bool first_colour = true;
    for (std::size_t reg = 0; reg < registers; ++reg) {
      if (last[reg] < 0) continue;
      if (!first_colour) out += '$';  // back to the band's start for the next colour
      first_colour = false;
      out += '#';
      out += std::to_string(reg);
      std::uint8_t* line = &bits[reg * width];
      if (first[reg] > 0) put_run(out, '?', first[reg]);
      char run = 0;
      int count = 0;
      for (int x = first[reg]; x <= last[reg]; ++x) {
        const char sixel = static_cast<char>('?' + line[x]);
        line[x] = 0;
        if (sixel == run) {
          ++count;
        } else {
          if (count > 0) put_run(out, run, count);
          run = sixel;
          count = 1;
        }
      }
      put_run(out, run, count);
    }
    if (top + 6 < height) out += '-';
  }
  out += "\x1b\\";
}

}  // namespace host
