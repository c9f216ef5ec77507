// What every end of the process does for the shell that started it, whichever way the end comes:
// from host::run, or from a handler of a library's that may neither return nor call back into it.
#pragma once

#include <string_view>

namespace host {

// Puts the terminal back: set by the piece that changed its modes (the terminal's keys), nullptr
// for nothing. Called at every end; plain system calls only. The process has one keyboard, so one
// at a time.
void set_terminal_release(void (*release)());

// Ends the process at once with status 1, from where no ordinary end can be reached (a handler
// of Xlib's): the terminal put back as at any end, the shell's line ended, and `line`, a whole
// line, on standard error.
[[noreturn]] void end_run_abruptly(std::string_view line);

}  // namespace host
