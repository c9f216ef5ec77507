// Xlib's errors, for a hack that draws on a window another client owns.
//
// Xlib's own handlers end the process with their report and nothing given back. Here a refused
// request is remembered (the window may be destroyed under the hack at any moment, the usual end
// of a screen saver's window), and the front end turns it into the run's fault; a lost
// connection ends the run at once, as nothing can be given back over it.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace host {

// Installs the handlers; once per process.
void remember_x_errors();

// The first request refused since the last call, of the replies Xlib has read so far (a sync
// reads them all), described in one line; empty when none was.
std::string take_x_error(Display* display);

// Whether any request was refused since the last call, the first one forgotten: for requests
// that may fail by design (attaching shared memory on a remote display).
bool x_request_failed(Display* display);

}  // namespace host
