#include "host/window/x11_connection.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

#include "host/end_of_run.h"

namespace host {
namespace {

bool on_x11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0;
}

// Xlib is in the middle of a call and must not be entered again.
int connection_broke(Display*) {
  end_run_abruptly("lavalamp: the connection to the X display was lost; the run ends here\n");
}

// Requests SDL expects to fail it makes under handlers of its own; this one sees the rest. Only
// the error's text may be looked up here: it makes no request.
int request_refused(Display* display, XErrorEvent* error) {
  char name[96] = "";
  XGetErrorText(display, error->error_code, name, sizeof name);
  char line[192];
  std::snprintf(line, sizeof line,
                "lavalamp: the X display refused a request (%s, request %d); the run ends here\n",
                name, error->request_code);
  end_run_abruptly(line);
}

}  // namespace

void end_run_on_x_failures() {
  if (!on_x11()) return;
  XSetIOErrorHandler(&connection_broke);
  XSetErrorHandler(&request_refused);
}

bool window_manager_present(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!on_x11() || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return true;
  // A manager that follows the desktop conventions names its own window on the root window.
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* value = nullptr;
  const bool found =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &left, &value) == Success &&
      type == XA_WINDOW && count == 1;
  if (value) XFree(value);
  return found;
}

}  // namespace host
