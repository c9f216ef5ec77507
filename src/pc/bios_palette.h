#pragma once

#include "pc/vga_dac.h"

namespace pc {

// What the BIOS loads into the DAC when it sets mode 13h: the sixteen text colours, then a grey
// scale, then black (the program replaces it at once).
const Palette& default_mode13_palette();

}  // namespace pc
