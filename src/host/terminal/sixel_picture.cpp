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

// Columns without a register's pixel that cut its pass in pieces (BandWriter::write_pieces): a
// shorter stretch costs less painted over than a colour selected again.
constexpr int piece_gap = 4;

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

namespace {

// One band of six rows (fewer at the bottom) of the scaled picture: for each register the band
// shows, which of the six pixels of each column are its own, and how far it reaches.
struct Band {
  int rows = 0;
  std::vector<int> registers;       // in the order the band first shows them, column by column
  std::vector<std::uint8_t> masks;  // registers.size() x width: bit r for the band's row r
  std::vector<int> first, last;     // columns
};

// A band drawn in one order of its registers. Sixel pixels painted later cover those painted
// before, so a register's pass may also paint any pixel a later pass paints again: each column
// takes, of the values its own pixels allow, the one that lengthens the run it is in. Passes
// that start right of where the last one ended go on along the same line; others start a line
// anew ('$').
class BandWriter {
 public:
  BandWriter(const Band& band, int width) : band_(band), width_(width) {}

  // The band's passes in `order` (indices into band.registers) appended to `out`; `selected`
  // is the register selected before and after. The passes are laid along each
  // line left to right in their order, each where the one before ended: a line holds what fits,
  // and the next line ('$') takes the rest.
  void write(const std::vector<int>& order, int& selected, std::string& out) {
    const auto full = static_cast<std::uint8_t>((1u << band_.rows) - 1);
    remaining_.assign(std::size_t(width_), full);
    pieces_.clear();
    for (const int k : order) pieces_.push_back({k, band_.first[k], band_.last[k]});
    lay_lines(selected, out);
  }

  // The band in pieces: each register's pixels cut where `gap` columns or more go without one,
  // the pieces laid along each line by where they start, the leftmost that fits next, so that
  // a line holds as many as it can.
  void write_pieces(int gap, int& selected, std::string& out) {
    const auto full = static_cast<std::uint8_t>((1u << band_.rows) - 1);
    remaining_.assign(std::size_t(width_), full);
    pieces_.clear();
    for (int k = 0; k < static_cast<int>(band_.registers.size()); ++k) {
      const std::uint8_t* own = &band_.masks[std::size_t(k) * width_];
      int start = band_.first[k], end = start;
      for (int x = start + 1; x <= band_.last[k]; ++x) {
        if (!own[x]) continue;
        if (x - end > gap) {
          pieces_.push_back({k, start, end});
          start = x;
        }
        end = x;
      }
      pieces_.push_back({k, start, end});
    }
    std::stable_sort(pieces_.begin(), pieces_.end(),
                     [](const Piece& a, const Piece& b) { return a.first < b.first; });
    lay_lines(selected, out);
  }

 private:
  void lay_lines(int& selected, std::string& out) {
    std::size_t left = pieces_.size();
    for (bool first_line = true; left > 0; first_line = false) {
      if (!first_line) out += '$';
      int at = 0;  // the column the line stands at
      for (Piece& piece : pieces_) {
        if (piece.k < 0 || piece.first < at) continue;
        write_piece(piece, selected, at, out);
        at = piece.last + 1;
        piece.k = -1;
        --left;
      }
    }
  }

  struct Piece {
    int k, first, last;  // -1 once written
  };

  void write_piece(const Piece& piece, int& selected, int at, std::string& out) {
    const std::uint8_t* own = &band_.masks[std::size_t(piece.k) * width_];
    select(band_.registers[piece.k], selected, out);
    if (piece.first > at) put_run(out, '?', piece.first - at);
    for (int x = piece.first; x <= piece.last;) {
      std::uint8_t low = own[x], high = remaining_[x];
      int end = x + 1;
      for (; end <= piece.last; ++end) {
        const auto l = static_cast<std::uint8_t>(low | own[end]);
        const auto h = static_cast<std::uint8_t>(high & remaining_[end]);
        if (l & ~h) break;
        low = l;
        high = h;
      }
      put_run(out, static_cast<char>('?' + low), end - x);
      x = end;
    }
    for (int x = piece.first; x <= piece.last; ++x)
      remaining_[x] &= static_cast<std::uint8_t>(~own[x]);
  }

  // '#n' selects register n.
  static void select(int reg, int& selected, std::string& out) {
    if (reg == selected) return;
    selected = reg;
    out += '#';
    out += std::to_string(reg);
  }

  const Band& band_;
  int width_;
  std::vector<std::uint8_t> remaining_;  // each column's pixels no pass has painted for good
  std::vector<Piece> pieces_;
};

// The band's registers by the lowest pixel value each stands for: the field's values rise towards
// a blob's middle, so each value's pass paints its ring and everything within in long runs. It
// begins with the register selected last, when the band shows it, which saves selecting it again.
std::vector<int> by_value(const Band& band, int selected, const std::vector<int>& register_values) {
  std::vector<int> order(band.registers.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return register_values[band.registers[a]] < register_values[band.registers[b]];
  });
  const auto kept = std::find_if(order.begin(), order.end(),
                                 [&](int k) { return band.registers[k] == selected; });
  if (kept != order.end()) std::rotate(order.begin(), kept, kept + 1);
  return order;
}

}  // namespace

void encode_sixel(const pc::Frame& frame, const SixelLayout& layout, std::string& out,
                  int colour_registers) {
  const int width = layout.width_px, height = layout.height_px;
  if (width <= 0 || height <= 0) return;
  std::vector<int> source_column(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) source_column[x] = x * pc::screen_width / width;
  const auto source_row = [&frame, height](int y) {
    return &frame.pixels[std::size_t(y * pc::screen_height / height) * pc::screen_width];
  };

  std::array<bool, 256> shown{};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = source_row(y);
    for (int x = 0; x < width; ++x) shown[row[source_column[x]]] = true;
  }
  // One register for each colour shown, in percents, coarsened until the terminal's registers
  // hold them all.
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
  std::vector<int> register_values;  // the lowest pixel value of each
  for (int step = 1; step <= 100; ++step) {
    register_colours.clear();
    register_values.clear();
    for (int i = 0; i < 256; ++i) {
      if (!shown[i]) continue;
      const int colour = colour_at(i, step);
      const auto known = std::find(register_colours.begin(), register_colours.end(), colour);
      register_of[i] = static_cast<int>(known - register_colours.begin());
      if (known == register_colours.end()) {
        register_colours.push_back(colour);
        register_values.push_back(i);
      }
    }
    if (static_cast<int>(register_colours.size()) <= std::max(2, colour_registers)) break;
  }
  // Pixel aspect 1:1, pixels of no register's left as they are, the size given: the terminal
  // makes room for the whole image at once.
  out += "\x1bP0;1;0q\"1;1;";
  out += std::to_string(width);
  out += ';';
  out += std::to_string(height);
  // The registers' colours, each once, before any pixel: xterm's "#n;2;r;g;b" defines register n
  // but leaves the colour drawn with as it was, so the pixels select theirs apart ('#n').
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

  Band band;
  std::vector<int> local_of(register_colours.size(), -1);
  int selected = -1;
  std::string best, trial;
  for (int top = 0; top < height; top += 6) {
    band.rows = std::min(6, height - top);
    for (const int reg : band.registers) local_of[reg] = -1;
    band.registers.clear();
    band.first.clear();
    band.last.clear();
    const std::uint8_t* rows[6];
    for (int r = 0; r < band.rows; ++r) rows[r] = source_row(top + r);
    for (int x = 0; x < width; ++x) {
      for (int r = 0; r < band.rows; ++r) {
        const int reg = register_of[rows[r][source_column[x]]];
        int k = local_of[reg];
        if (k < 0) {
          k = local_of[reg] = static_cast<int>(band.registers.size());
          band.registers.push_back(reg);
          band.first.push_back(x);
          band.last.push_back(x);
          band.masks.resize(band.registers.size() * std::size_t(width));
          std::fill_n(&band.masks[std::size_t(k) * width], width, std::uint8_t{0});
        }
        band.masks[std::size_t(k) * width + x] |= static_cast<std::uint8_t>(1u << r);
        band.last[k] = x;
      }
    }
    BandWriter writer(band, width);
    int best_selected = selected;
    best.clear();
    bool tried = false;
    const auto keep_shortest = [&](auto write) {
      int s = selected;
      trial.clear();
      write(s, trial);
      if (!tried || trial.size() < best.size()) {
        tried = true;
        std::swap(best, trial);
        best_selected = s;
      }
    };
    // Whole passes by value, or pieces packed along the lines: the shorter.
    const std::vector<int> order = by_value(band, selected, register_values);
    keep_shortest([&](int& s, std::string& o) { writer.write(order, s, o); });
    keep_shortest([&](int& s, std::string& o) { writer.write_pieces(piece_gap, s, o); });
    out += best;
    selected = best_selected;
    if (top + 6 < height) out += '-';
  }
  out += "\x1b\\";
}

}  // namespace host
