// How long each frame of the animation stands, in the GIF's unit of 1/100 s.
//
// One rotation step spans four frames of the 70.086 Hz display: 57.07 ms. A GIF delay is a whole
// number of hundredths, so the delays alternate between 5 and 6 such that every step boundary
// falls on the hundredth nearest its exact time; no error builds up over a long animation.
#pragma once

#include <vector>

namespace host {

std::vector<int> step_delays_centiseconds(int steps);

}  // namespace host
