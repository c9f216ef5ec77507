// What the window needs of X11 beneath SDL.
//
// Xlib's own handlers for a failed connection (the server killed, the session ended) and for a
// request the server refused end the process with their report and nothing given back. These
// end the run as every other end does: the terminal's keys given back, one line saying why.
#pragma once

#include <SDL_video.h>

namespace host {

// Takes effect only when SDL's video runs on X11.
void end_run_on_x_failures();

// Whether a window manager runs, one that can make the window fullscreen. Always true but on
// X11, where a bare server (no manager announced on the root window) has none.
bool window_manager_present(SDL_Window* window);

}  // namespace host
