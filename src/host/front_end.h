// The whole contract between a front end and the run that drives it (host/run.h).
//
// A front end shows the emulated screen and feeds the emulated keyboard. It never sees the
// program, the machine or the program's thread: run() owns those, and with them the hand-over of
// every mode switch, the signals, job control and the pacing. run() calls every function below
// on one thread, the one that called it, so a front end needs no locks. Over a run:
//
//   (text mode: the dialogue is the console's business; the front end waits)
//   enter_graphics, { take_events, present when next_frame_due comes }, present,
//   leave_graphics (text mode again: the farewell)
//
// The dialogue and the farewell are text on the PC's console (MachineConfig::console), not part of
// this contract. A job stopped by Ctrl-Z is a leave_graphics(stopped) and, once continued, an
// enter_graphics and a present of the whole picture; a stop from elsewhere (SIGSTOP) is the same,
// all of it once the job is continued. A front end hands the run its keys and its faults as
// events; run() waits on nothing of the front end's. A fault, or a signal that ends the run, is
// a leave_graphics(ended) and then the process's end at once, destructors unrun: a front end
// gives everything back in leave_graphics.
#pragma once

#include <string>
#include <string_view>

#include "pc/clock.h"
#include "pc/frame.h"
#include "pc/keyboard_buffer.h"

namespace host {

// Why the front end gives the display back.
enum class Handover {
  text_mode,  // the program switched to text mode: as the BIOS clears the screen, clear it
  stopped,    // the job stops: give everything back as at an exit; enter_graphics follows
  ended,      // the run ends here (a signal, a fault): give everything back, clear nothing
};

// What a front end hands the run.
class FrontEndEvents {
 public:
  // A key pressed: into the emulated keyboard's buffer (when full, dropped as the BIOS drops it).
  virtual void key(pc::Keystroke key) = 0;
  // The front end cannot go on (its display is gone): the run ends here, as for a signal.
  virtual void fault(std::string why) = 0;

 protected:
  ~FrontEndEvents() = default;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // The program switched to mode 13h: take the display. The program's BIOS call returns only
  // when this has, and the first present has followed. False, with nothing taken, when the
  // display cannot be had now: a terminal while the job is in the background. run() then stops
  // the job, as the terminal would, and asks again once it is continued. A display that cannot
  // be had at all is a fault, handed over in the take_events that follows.
  virtual bool enter_graphics() = 0;
  virtual void leave_graphics(Handover why) = 0;

  // Show this frame. In graphics mode only: when next_frame_due has come, at once after
  // enter_graphics or a resize, and once more with the last picture just before
  // leave_graphics(text_mode), so a front end that records a run sees how it ended.
  virtual void present(const pc::Frame& frame) = 0;
  // When it wants the next frame, on the emulated PC's clock, having presented one at `now`.
  virtual pc::Nanos next_frame_due(pc::Nanos now) = 0;

  // In graphics mode, before every present: hands `events` every key that waits and the fault,
  // if one came (here or since the last call), without blocking. No present follows a fault.
  virtual void take_events(FrontEndEvents& events) = 0;

  // Nothing a front end does waits for its display: output the display cannot take at once (a
  // terminal that stopped reading) is held back while output_waits, and run() calls
  // flush_output every so often meanwhile, serving the signals between. A switch to text mode
  // is over only once nothing waits, so what the program writes next comes after; at a stop or
  // an end, run() gives it a bounded time.
  virtual bool output_waits() const { return false; }
  // Passes on what the display takes of it at once, without blocking.
  virtual void flush_output() {}

  // A line of progress for the window's or the terminal's title; empty for the plain title.
  virtual void show_title(std::string_view progress) = 0;
};

}  // namespace host
