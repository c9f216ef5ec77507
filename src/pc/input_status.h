// 3DAh (R): input status register 1, the CRT's signals as the program samples them.
//   bit 0  display enable inactive: the beam is outside the picture (border, blanking, retrace)
//   bit 3  vertical retrace in progress
//   other bits read 0.
// Reading it also resets the attribute controller's flip-flop; the machine does that.
//
// A program waits for a change of either bit by reading this register in a tight loop. Three
// rules make that loop behave on a host that is not cycle-exact:
// - No change is skipped. Each sample moves the register's time on, but never past the next
//   change of bit 0 or bit 3: a program the host descheduled for part of a frame sees every line
//   and every retrace go by, one after another, and catches up without losing a frame.
// - No core is spun. A sample can only show what the sample before it showed until the next
//   change, so each sample moves the register to its next change at once; a change of bit 3 is
//   waited for, in the clock's time, as the spinning loop would have waited.
// - The lines' changes of bit 0, 800 a frame, are not waited for: a program that polls bit 0
//   sees them all, in order, as fast as it reads, and is held back only at the vertical retrace.
//   The retrace alone keeps the frame's pace, which is all this program paces itself on.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/clock.h"

namespace pc {

class InputStatus {
 public:
  struct Sample {
    std::uint8_t value = 0;
    std::int64_t retrace_began = -1;  // the frame whose retrace this sample saw begin; -1: none
  };

  Sample read_p3da(Clock& clock);

 private:
  std::int64_t dot_ = 0;               // the register's time, as the dot being scanned
  std::optional<std::uint8_t> shown_;  // what the last sample showed, the status at dot_
};

}  // namespace pc
