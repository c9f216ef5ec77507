// What a front end shows around the 4:3 picture.
//
// On a VGA the border around the picture shows the attribute controller's overscan colour, the
// DAC entry it names: entry 0 in mode 13h, which this program rotates, so on the original the
// border flickered red with the bands. Off by default; LAVALAMP_BORDER=overscan asks for it.
#pragma once

#include <optional>

#include "pc/machine.h"

namespace host {

enum class Border { black, overscan };

// The values LAVALAMP_BORDER takes, for the line that refuses another.
inline constexpr const char* border_values = "black, overscan";

// LAVALAMP_BORDER=overscan: the VGA's border; black, empty or unset: black; nullopt for any other
// value, which the caller refuses rather than guess what was meant.
std::optional<Border> border_from_environment();

// The colour of the border for this frame.
pc::Rgb8 border_colour(const pc::Frame& frame, Border border);

}  // namespace host
