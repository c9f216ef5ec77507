// A build without Xlib's headers: SDL's own handling of X's failures stands, and fullscreen is
// left to SDL.
#include "host/window/x11_connection.h"

namespace host {

void end_run_on_x_failures() {}

bool window_manager_present(SDL_Window*) {
  return true;
}

}  // namespace host
