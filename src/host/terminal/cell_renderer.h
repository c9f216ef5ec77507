// Draws the emulated 320 x 200 screen into a terminal with half-block cells: each cell shows two
// pixels, the upper one as the foreground of U+2580 and the lower one as its background, so a
// cell of roughly 1:2 holds two square-ish pixels. The picture keeps the original screen's 4:3.
//
// Only cells that changed since the last frame are written, and a colour only where it changes
// along a row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

enum class ColourDepth { truecolor, cube256 };

struct CellLayout {
  int terminal_columns = 0;
  int terminal_rows = 0;
  int columns = 0;  // picture width in cells
  int rows = 0;     // picture height in cells, two pixels each
  int left = 0;     // first picture column, 0-based
  int top = 0;
  bool too_small = false;
};

inline constexpr int min_terminal_columns = 20;
inline constexpr int min_terminal_rows = 10;

// The largest 4:3 picture that fits, centred.
CellLayout fit_picture(int terminal_columns, int terminal_rows);

// COLORTERM=truecolor or 24bit announces 24-bit colour; anything else gets the 256-colour cube.
ColourDepth colour_depth_from_environment();

class CellRenderer {
 public:
  explicit CellRenderer(ColourDepth depth) : depth_(depth) {}

  // A new terminal size: the next frame is drawn whole, on a cleared screen.
  void resize(int terminal_columns, int terminal_rows);
  const CellLayout& layout() const { return layout_; }

  // Appends to `out` what brings the terminal from the last frame drawn to this one.
  void render(const pc::Frame& frame, std::string& out);

 private:
  void append_colour(std::string& out, bool foreground, std::uint32_t rgb);

  ColourDepth depth_;
  CellLayout layout_;
  std::vector<int> source_column_;    // per cell column
  std::vector<int> source_row_;       // per pixel row, two per cell row
  std::vector<std::uint64_t> drawn_;  // per cell: upper << 32 | lower, as last written
  bool full_redraw_ = true;
};

}  // namespace host
