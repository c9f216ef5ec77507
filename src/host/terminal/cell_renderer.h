// Draws the emulated 320 x 200 screen into a terminal with half-block cells: each cell shows two
// pixels, the upper one as the foreground of U+2580 and the lower one as its background. The
// picture keeps the original screen's 4:3, measured with the terminal's real cell shape when it
// reports one. Where the terminal's character set has no block elements, each cell is a blank in
// the colour of one pixel instead, and no byte above 0x7F is written.
//
// Only cells that changed since the last frame are written, and a colour only where it changes
// along a row. Each cell is drawn with whichever of U+2580, U+2584, U+2588 and a blank needs the
// fewest colour changes, and the cursor skips short runs of unchanged cells by moving forward or
// by writing them again when that is shorter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

// 24-bit colours; the nearest of the 256-colour palette's cube and greys; or the terminal's
// palette entry of the pixel's own value, whose colour is the terminal's business
// (terminal_palette.h).
enum class ColourDepth { truecolor, cube256, indexed };

// What a cell may hold: the half blocks of Unicode, two pixels a cell; or only blanks coloured
// by their background, one pixel a cell, which any 8-bit terminal shows.
enum class CellGlyphs { half_blocks, blanks };

// A character cell's shape: its height over its width.
struct CellShape {
  double height_per_width = 2.0;  // what most terminal fonts come close to
};

// The cell shape from the window's size in pixels as the terminal reports it (TIOCGWINSZ); the
// usual 1:2 when it reports none, or a shape no font has.
CellShape cell_shape_from_window(int columns, int rows, int width_px, int height_px);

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
// A terminal's size as the kernel can hold it (16 bits a side); anything beyond is taken as this.
inline constexpr int max_terminal_side = 65535;
// The picture is never laid out larger: well beyond the emulated screen's detail (two cells a
// pixel across), and the frame buffers for it stay a few megabytes.
inline constexpr int max_picture_columns = 640;
inline constexpr int max_picture_rows = 400;

// The largest 4:3 picture that fits, centred, within a cell of its width or height.
CellLayout fit_picture(int terminal_columns, int terminal_rows, CellShape shape = {});

// COLORTERM=truecolor or 24bit announces 24-bit colour; anything else gets the 256-colour cube.
ColourDepth colour_depth_from_environment();

class CellRenderer {
 public:
  explicit CellRenderer(ColourDepth depth, CellGlyphs glyphs = CellGlyphs::half_blocks)
      : depth_(depth), glyphs_(glyphs) {}

  // A new terminal size: the next frame is drawn whole, on a cleared screen.
  void resize(int terminal_columns, int terminal_rows, CellShape shape = {});
  const CellLayout& layout() const { return layout_; }
  // Colours given another way from now on: the next frame is drawn whole.
  void set_depth(ColourDepth depth);
  // Indexed: the terminal's palette entry that shows each pixel value. Cells of values whose
  // entry changed are drawn again.
  void set_palette_entries(const std::array<std::uint8_t, 256>& entries);
  ColourDepth depth() const { return depth_; }

  // Appends to `out` what brings the terminal from the last frame drawn to this one.
  void render(const pc::Frame& frame, std::string& out);

 private:
  // SGR parameters after "38;" or "48;": "2;R;G;B" or "5;N".
  struct ColourParameters {
    char text[14];
    std::uint8_t size;
  };
  void encode_palette(const pc::Colours& palette);

  ColourDepth depth_;
  CellGlyphs glyphs_;
  CellLayout layout_;
  std::vector<int> source_column_;    // per cell column
  std::vector<int> source_row_;       // per pixel row, two per cell row
  std::vector<std::uint64_t> drawn_;  // per cell: upper << 32 | lower colour codes, as last written
  bool full_redraw_ = true;
  // This frame's palette as the terminal is told it: a code per entry (24-bit RGB, or the index
  // of the 256-colour palette) and its SGR parameters. Recomputed only when the palette changes.
  pc::Colours encoded_palette_{};
  bool palette_encoded_ = false;
  std::array<std::uint8_t, 256> entries_{};  // indexed: the terminal's entry of each value
  std::array<bool, 256> entry_changed_{};
  std::uint32_t codes_[256] = {};
  ColourParameters parameters_[256] = {};
  std::vector<char> scratch_;  // room for the longest frame, reused
  std::vector<int> changed_;   // the columns of one row that changed

  // Which palette entries each cell row shows, for pixels of one video memory generation: a row
  // none of whose entries changed its colour code is left alone without a look at its cells.
  using EntrySet = std::array<std::uint64_t, 4>;
  EntrySet changed_codes_{};
  std::vector<EntrySet> row_entries_;
  std::uint64_t pixels_generation_ = ~std::uint64_t{0};
};

}  // namespace host
