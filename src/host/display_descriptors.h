// Whether a window that did not open was refused its connections to the display for want of
// descriptors (`ulimit -n`, a full system table): the libraries that connect say only that the
// display is not available, and the terminal a window falls back on would need descriptors too.
#pragma once

namespace host {

// How many descriptors a window's display takes: SDL's X11 video opens two connections to the X
// server, one for its requests and one for its events.
inline constexpr int display_connections = 2;

// EMFILE or ENFILE when that many sockets cannot be had at this moment; 0 when they can (or the
// system refused them for another reason). Every socket it made is closed again.
int display_descriptors_refused();

}  // namespace host
