// Keys typed into the terminal the run was started from, read one at a time and unechoed while
// the picture is shown, in that terminal or in a window (the PC has one keyboard), and the
// terminal's modes put back afterwards. The terminal front end and the window share it.
#pragma once

#include <termios.h>

#include <optional>
#include <string>

#include "host/front_end.h"

namespace host {

class TerminalKeys {
 public:
  // The terminal keys are typed into: standard input when it is one; else the controlling
  // terminal; else, for a process without one (started by setsid, its input a file), the
  // terminal standard output shows. With none of them there are no keys and nothing changes.
  // Throws ResourceUnavailable when one is there but the system has no descriptor left for it.
  TerminalKeys();
  ~TerminalKeys();  // gives the terminal back
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  // Where keys are read, and the terminal's answers to questions asked of it; -1 for none.
  int fd() const { return fd_; }
  bool taken() const { return saved_modes_.has_value(); }

  // Keys one at a time and unechoed from now on; `raw_output` also lets output through
  // unprocessed (the terminal front end's frames hold no line breaks to translate). False, with
  // nothing changed, while the job is in the background: the terminal belongs to the one in the
  // foreground then.
  bool take(bool raw_output);
  // The modes as they were before take.
  void give_back();
  // Passes on every key that waits, without blocking. A terminal found gone is a hang-up
  // (pc/terminal_hangup.h).
  void read(FrontEndEvents& events);
  // Bytes typed and already read (among a terminal's answers), passed on at the next read.
  void put_back(std::string bytes) { typed_ += bytes; }

 private:
  // At every end of the process (host/end_of_run.h), for an end that reaches no object too: the
  // modes put back, and what was typed and never read dropped so that the shell does not run it.
  // Plain system calls alone.
  static void give_back_at_end();

  bool in_background() const;
  void hang_up();

  int fd_ = -1;
  bool opened_ = false;       // opened here, closed with this
  bool controlling_ = false;  // the controlling terminal: job control and its signal keys apply
  bool hung_up_ = false;      // the terminal went away
  std::optional<termios> saved_modes_;
  std::string typed_;
};

}  // namespace host
