#include "pc/bios_palette.h"

namespace pc {

const Palette& default_mode13_palette() {
  static const Palette palette = [] {
    Palette p{};
    // The sixteen CGA colours as 6-bit DAC values; brown is dark yellow with half its green.
    for (int i = 0; i < 16; ++i) {
      const std::uint8_t bright = (i & 8) ? 0x15 : 0;
      p[i] = {static_cast<std::uint8_t>(((i & 4) ? 0x2A : 0) + bright),
              static_cast<std::uint8_t>(((i & 2) ? 0x2A : 0) + bright),
              static_cast<std::uint8_t>(((i & 1) ? 0x2A : 0) + bright)};
    }
    p[6].green = 0x15;
    static constexpr std::uint8_t greys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                               28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) p[16 + i] = {greys[i], greys[i], greys[i]};
    return p;
  }();
  return palette;
}

}  // namespace pc
