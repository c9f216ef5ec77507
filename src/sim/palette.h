// The red palette ramp and its rotation: all the motion on the screen comes from the DAC.
#pragma once

namespace sim {

// A rotation step waits for four retraces, one before each quarter: at mode 13h's 70.086 Hz the
// palette moves 17.52 entries a second, and the pattern repeats after 128 steps.
inline constexpr int retraces_per_step = 4;
inline constexpr int steps_per_cycle = 128;

// Loads all 256 DAC entries with |sin| over one period, scaled to 62: two humps of 128 entries.
void build_palette_ramp();

// Moves every entry's red one place up (255 wraps to 0), in four quarters, each begun at a
// vertical retrace. Every value is read back from the DAC; the program keeps no copy.
void rotate_palette_once();

}  // namespace sim
