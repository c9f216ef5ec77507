// A build without Xlib's headers: SDL's own handling of a broken X connection stands.
#include "host/window/x11_connection.h"

namespace host {

void end_run_when_x_connection_breaks() {}

}  // namespace host
