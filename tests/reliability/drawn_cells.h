// Where a stretch of terminal output puts characters: just enough of a terminal (cursor
// addressing, SGR, private modes and titles skipped, one cell per UTF-8 character) to see which
// cells a picture covers. A kitty graphics image placed over c x r cells covers those.
#pragma once

#include <string_view>

namespace reliability {

struct CellExtent {
  int cells = 0;                                 // characters written
  int top = 0, bottom = 0, left = 0, right = 0;  // 1-based, inclusive; meaningful when cells > 0
  int columns() const { return right - left + 1; }
  int rows() const { return bottom - top + 1; }
  friend bool operator==(const CellExtent&, const CellExtent&) = default;
};

CellExtent drawn_cells(std::string_view output);

}  // namespace reliability
