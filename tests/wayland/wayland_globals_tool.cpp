// Prints the globals of the Wayland compositor WAYLAND_DISPLAY names, one "interface version" a
// line, as lavalamp sees them; exit status 1 with the reason when there is none.
#include <cstdio>
#include <string>

#include "host/wayland/wayland_globals.h"

int main() {
  std::string why;
  const auto globals = host::probe_wayland(why);
  if (!globals) {
    std::fprintf(stderr, "wayland_globals: %s\n", why.c_str());
    return 1;
  }
  for (const host::WaylandGlobal& global : globals->globals)
    std::printf("%s %u\n", global.interface.c_str(), global.version);
  return 0;
}
