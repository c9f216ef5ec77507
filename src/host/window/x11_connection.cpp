#include "host/window/x11_connection.h"

#include <SDL_video.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstring>

namespace host {
namespace {

int connection_broke(Display*) {
  // Plain writes only: Xlib is in the middle of a call and must not be entered again.
  constexpr char line[] = "lavalamp: the connection to the X display was lost; the run ends here\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line, sizeof line - 1);
  ::_exit(1);
}

}  // namespace

void end_run_when_x_connection_breaks() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(&connection_broke);
}

}  // namespace host
