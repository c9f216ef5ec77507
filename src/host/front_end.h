// The whole contract between a front end and the run that drives it (host/run.h).
//
// A front end shows the emulated screen and feeds the emulated keyboard. It never sees the
// program, the machine or the program's thread: run() owns those, and with them the hand-over of
// every mode switch, the signals, job control and the pacing. run() calls every function below
// on one thread, the one that called it, so a front end needs no locks. Over a run:
//
//   (text mode: the dialogue is the console's business; the front end waits)
//   enter_graphics, present, { take_keys, present when next_frame_due comes }, present,
//   leave_graphics (text mode again: the farewell)
//
// The dialogue and the farewell are text on the PC's console (MachineConfig::console), not part of
// this contract. A job stopped by Ctrl-Z is a leave_graphics(stopped) and, once continued, an
// enter_graphics and a present of the whole picture; a stop from elsewhere (SIGSTOP) is the same,
// all of it once the job is continued. run() asks fault() after each present; a fault, or a
// signal that ends the run, is a leave_graphics(ended) and then the process's end at once,
// destructors unrun: a front end gives everything back in leave_graphics.
#pragma once

#include <functional>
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

// Where a front end's keys go: the emulated keyboard's buffer.
using KeySink = std::function<void(pc::Keystroke)>;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // The program switched to mode 13h: take the display. The program's BIOS call returns only
  // when this has, and the first present has followed. False, with nothing taken, when the
  // display cannot be had now: a terminal while the job is in the background. run() then stops
  // the job, as the terminal would, and asks again once it is continued.
  virtual bool enter_graphics() = 0;
  virtual void leave_graphics(Handover why) = 0;

  // Show this frame. In graphics mode only: when next_frame_due has come, at once after
  // enter_graphics or a resize, and once more with the last picture just before
  // leave_graphics(text_mode), so a front end that records a run sees how it ended.
  virtual void present(const pc::Frame& frame) = 0;
  // When it wants the next frame, on the emulated PC's clock, having presented one at `now`.
  virtual pc::Nanos next_frame_due(pc::Nanos now) = 0;

  // Becomes readable when keys wait; -1 for a front end that gathers keys only in take_keys.
  virtual int input_fd() const = 0;
  // In graphics mode, before every present and whenever input_fd is readable: passes on every
  // key that waits, without blocking.
  virtual void take_keys(const KeySink& keys) = 0;

  // Nothing a front end does waits for its display: output the display cannot take at once (a
  // terminal that stopped reading) is held back, and run() waits for room here, where it serves
  // the signals too. Becomes writable when the display may take more of what is held back; -1
  // when nothing is. A switch to text mode is over only once nothing is held back, so what the
  // program writes next comes after; at a stop or an end, run() gives it a bounded time.
  virtual int output_fd() const { return -1; }
  // Whenever output_fd is writable: passes on what the display takes, without blocking.
  virtual void flush_output() {}

  // A line of progress for the window's or the terminal's title; empty for the plain title.
  virtual void show_title(std::string_view progress) = 0;

  // The fault the front end cannot go on after (its display is gone), or empty.
  virtual std::string fault() const = 0;
};

}  // namespace host
