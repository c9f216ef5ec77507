// A terminal that went away: its emulator closed, its window or pane shut, its line hung up. The
// kernel tells the session of a controlling terminal so with SIGHUP; a process that has none
// (started by setsid, as launchers and service managers start programs) is told nothing, and its
// reads and writes on the terminal merely fail from then on. These tell the process in both cases
// alike, so a hang-up ends the run one way whoever noticed it.
#pragma once

namespace pc {

// Whether the terminal of `fd`, which was one when the caller last looked, has gone away: asked
// once a read or a write on it failed or gave the end of input. False for a terminal still there
// (the end of input typed, Ctrl-D). Not for other files: a pipe at its end polls as hung up too.
bool terminal_hung_up(int fd);

// Tells the process of the hang-up, as the kernel would: SIGHUP to the process, served as the
// process serves it (a run ends with 129; a process started with SIGHUP ignored goes on).
void signal_hang_up();

// Whether SIGHUP ends this process: false when it was ignored from the start (nohup).
bool hang_up_ends_the_process();

}  // namespace pc
