// The X server going away (killed, the session ended, the connection cut) is fatal to Xlib: its
// handler for a broken connection may not return. This one ends the run with one line saying so
// instead of Xlib's own report.
#pragma once

namespace host {

// Takes effect only when SDL's video runs on X11.
void end_run_when_x_connection_breaks();

}  // namespace host
