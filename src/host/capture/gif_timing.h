// Which steps the animation shows, and how long each frame stands, in the GIF's unit of 1/100 s.
//
// One rotation step spans four frames of the 70.086 Hz display: 57.07 ms. A frame shows every
// Nth step (N = 1: every step) and stands until the next frame's step begins, or the run ends.
// A GIF delay is a whole number of hundredths, so each frame ends on the hundredth nearest the
// exact time its last step ends; no error builds up over a long animation.
#pragma once

#include <vector>

namespace host {

// The steps shown, 0, N, 2N, ... below `steps`.
std::vector<int> frame_steps(int steps, int every);

// The delay of each frame of frame_steps(steps, every).
std::vector<int> frame_delays_centiseconds(int steps, int every);

}  // namespace host
