#include "drawn_cells.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace reliability {

CellExtent drawn_cells(std::string_view out) {
  CellExtent extent;
  int row = 1, column = 1;
  auto mark = [&] {
    if (extent.cells++ == 0) {
      extent.top = extent.bottom = row;
      extent.left = extent.right = column;
    }
    extent.top = std::min(extent.top, row);
    extent.bottom = std::max(extent.bottom, row);
    extent.left = std::min(extent.left, column);
    extent.right = std::max(extent.right, column);
    ++column;
  };
  // A kitty graphics image placed (a=T, a=p) over c x r cells from the cursor, which stays.
  auto mark_placement = [&](std::string_view command) {
    const std::string_view control = command.substr(0, command.find(';'));
    int columns = 0, rows = 0;
    bool placed = false;
    for (std::size_t at = 0; at < control.size();) {
      const std::size_t end = std::min(control.find(',', at), control.size());
      const std::string_view pair = control.substr(at, end - at);
      if (pair == "a=T" || pair == "a=p") placed = true;
      if (pair.starts_with("c=")) columns = std::atoi(std::string(pair.substr(2)).c_str());
      if (pair.starts_with("r=")) rows = std::atoi(std::string(pair.substr(2)).c_str());
      at = end + 1;
    }
    if (!placed) return;
    const int first_column = column;
    for (int r = 0; r < rows; ++r) {
      column = first_column;
      for (int c = 0; c < columns; ++c) mark();
      ++row;
    }
    row -= rows;
    column = first_column;
  };
  for (std::size_t i = 0; i < out.size();) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == 0x1b && i + 1 < out.size() && out[i + 1] == '[') {
      // A control sequence: parameters, then one final byte.
      std::size_t end = i + 2;
      while (end < out.size() && !std::isalpha(static_cast<unsigned char>(out[end]))) ++end;
      if (end == out.size()) break;
      if (out[end] == 'H') {
        const std::string_view params = out.substr(i + 2, end - i - 2);
        const std::size_t semicolon = params.find(';');
        row = std::max(1, std::atoi(std::string(params.substr(0, semicolon)).c_str()));
        column = semicolon == std::string_view::npos
                     ? 1
                     : std::max(1, std::atoi(std::string(params.substr(semicolon + 1)).c_str()));
      }
      i = end + 1;
    } else if (c == 0x1b && i + 1 < out.size() &&
               (out[i + 1] == ']' || out[i + 1] == '_' || out[i + 1] == 'P')) {
      // An operating system command (a title, a palette entry), an application program command
      // or a device control string (a question, a picture): up to BEL or ESC backslash.
      std::size_t end = out.find_first_of("\a\x1b", i + 2);
      if (end == std::string_view::npos) break;
      if (out.substr(i + 1, 2) == "_G") mark_placement(out.substr(i + 3, end - i - 3));
      i = end + (out[end] == '\a' ? 1 : 2);
    } else if (c == '\r') {
      column = 1;
      ++i;
    } else if (c == '\n') {
      ++row;
      ++i;
    } else if (c < 0x20) {
      ++i;
    } else {
      mark();
      // The continuation bytes of a UTF-8 character belong to the same cell.
      ++i;
      while (i < out.size() && (static_cast<unsigned char>(out[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return extent;
}

}  // namespace reliability
