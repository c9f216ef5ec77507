#include "host/saver/x_errors.h"

#include <cstdio>

#include "host/end_of_run.h"

namespace host {
namespace {

// Xlib calls its handlers on the thread that made the request: the run's, the only one that
// speaks to the display.
struct RefusedRequest {
  bool happened = false;
  unsigned char error_code = 0;
  unsigned char request_code = 0;
  XID resource = 0;
};
RefusedRequest first_refused;

int connection_broke(Display*) {
  end_run_abruptly("lavalamp-saver: the connection to the X display was lost; the run ends here\n");
}

// Only the error is noted here: a handler may make no request.
int request_refused(Display*, XErrorEvent* error) {
  if (!first_refused.happened) {
    first_refused = {true, error->error_code, error->request_code, error->resourceid};
  }
  return 0;
}

}  // namespace

void remember_x_errors() {
  XSetIOErrorHandler(&connection_broke);
  XSetErrorHandler(&request_refused);
}

std::string take_x_error(Display* display) {
  if (!first_refused.happened) return {};
  const RefusedRequest refused = first_refused;
  first_refused = {};
  if (refused.error_code == BadWindow || refused.error_code == BadDrawable) {
    char line[96];
    std::snprintf(line, sizeof line, "the window 0x%lx is gone",
                  static_cast<unsigned long>(refused.resource));
    return line;
  }
  char name[96] = "";
  XGetErrorText(display, refused.error_code, name, sizeof name);
  char line[192];
  std::snprintf(line, sizeof line, "the X display refused a request (%s, request %d)", name,
                refused.request_code);
  return line;
}

bool x_request_failed(Display* display) {
  XSync(display, False);
  const bool failed = first_refused.happened;
  first_refused = {};
  return failed;
}

}  // namespace host
