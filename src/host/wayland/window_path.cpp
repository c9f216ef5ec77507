#include "host/wayland/window_path.h"

#include <dirent.h>

#include <cstdlib>
#include <cstring>

namespace host {
namespace {

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A DRM render node (/dev/dri/renderD128 and on), which every GPU driver of the kernel offers.
bool has_render_node() {
  DIR* dri = opendir("/dev/dri");
  if (!dri) return false;
  bool found = false;
  while (const dirent* entry = readdir(dri)) {
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
      found = true;
      break;
    }
  }
  closedir(dri);
  return found;
}

}  // namespace

Desktop find_desktop() {
  Desktop desktop;
  desktop.x11 = is_set("DISPLAY");
  desktop.wayland_set = is_set("WAYLAND_DISPLAY");
  if (desktop.wayland_set) desktop.wayland = probe_wayland(desktop.wayland_failure);
  if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) {
    desktop.sdl_driver_chosen = true;
    desktop.sdl_driver_wayland = std::strstr(driver, "wayland") != nullptr;
  }
  desktop.gpu = has_render_node();
  return desktop;
}

WindowPath choose_window_path(const Desktop& desktop, std::string& why) {
  const WaylandGlobals* wayland = desktop.wayland ? &*desktop.wayland : nullptr;
  const bool seat = wayland && wayland->has("wl_seat");
  const std::string missing = wayland ? wayland->missing_for_window() : std::string();
  const bool own_window = wayland && missing.empty();

  if (desktop.sdl_driver_chosen) {
    // The user's choice of SDL's drivers stands, but for a Wayland it would crash on.
    if (!desktop.sdl_driver_wayland || !wayland || seat) return WindowPath::sdl;
    if (own_window) return WindowPath::wayland;
    if (desktop.x11) return WindowPath::sdl_x11;
    why = "the Wayland compositor offers no wl_seat, which SDL needs, nor " + missing;
    return WindowPath::none;
  }
  if (!wayland) {
    // No compositor SDL could reach either: SDL tries X11 alone.
    if (desktop.x11) return WindowPath::sdl;
    why = desktop.wayland_set ? desktop.wayland_failure
                              : "no X11 or Wayland display is set (DISPLAY, or WAYLAND_DISPLAY "
                                "with XDG_RUNTIME_DIR)";
    return WindowPath::none;
  }
  // Without a GPU the compositor's own scaling of a shared-memory picture costs least; with one,
  // SDL's renderer, where SDL survives the compositor.
  if (own_window && (!desktop.gpu || !seat)) return WindowPath::wayland;
  if (seat || desktop.x11) return seat ? WindowPath::sdl : WindowPath::sdl_x11;
  why = "the Wayland compositor offers no " + missing + (seat ? "" : ", nor the wl_seat SDL needs");
  return WindowPath::none;
}

}  // namespace host
