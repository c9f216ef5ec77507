// The terminal's palette kept as the emulated DAC's (OSC 4): cells drawn in the terminal's
// indexed colours then change colour as the DAC's entries do, the way the VGA shows a turn of its
// palette. Each pixel value the picture shows gets an entry of the terminal's palette from 16 on
// (PaletteEntries): entries 0 to 15 are the terminal's ANSI colours, which some terminals (mlterm)
// also take for their default foreground and background. Each picture sends only the entries that
// changed since the last, and the terminal's own palette comes back at the end (OSC 104).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/frame.h"
#include "pc/vga_dac.h"

namespace host {

// Entries a single OSC 4 string sets at most: VTE drops a string over about 4 KB whole.
inline constexpr int max_entries_per_osc = 128;

// The terminal's entry of each pixel value shown, given in the order the values appear.
class PaletteEntries {
 public:
  static constexpr int first = 16;
  static constexpr int count = 256 - first;

  void forget();
  // Gives each value the frame's pixels show an entry; false when there are more values than
  // entries (the palette cannot show this picture).
  bool take(const pc::ScreenPixels& pixels);
  const std::array<std::uint8_t, 256>& entries() const { return entry_; }
  const std::array<bool, 256>& shown() const { return shown_; }

 private:
  std::array<std::uint8_t, 256> entry_{};
  std::array<bool, 256> shown_{};
  int next_ = first;
};

class TerminalPalette {
 public:
  // The terminal's palette is not known: the next update sets every entry.
  void forget() { known_ = {}; }

  // Appends what brings the terminal's palette to `colours` (the DAC's, 8 bits a gun): OSC 4
  // strings of the entries that differ from those last sent, then a cursor placement, after which
  // xterm shows them (it re-colours cells at its next output). Nothing when none differs.
  void update(const pc::Colours& colours, const PaletteEntries& entries, std::string& out);

  // Every entry back to the terminal's own colours: OSC 104 naming them all, the form every
  // terminal here honours (mlterm ignores OSC 104 without a list).
  static std::string_view restore_sequence();

 private:
  std::array<bool, 256> known_{};  // entries set since the terminal's palette was last unknown
  std::array<std::uint32_t, 256> sent_{};  // 8-bit RGB of each entry as last sent
};

}  // namespace host
