// Which window a desktop gets, decided before any library that could crash on it is started:
// SDL's video on Wayland dies of a segmentation fault on a compositor without a seat, and
// without a GPU its Wayland window draws through a software OpenGL that costs a core.
#pragma once

#include <optional>
#include <string>

#include "host/wayland/wayland_globals.h"

namespace host {

enum class WindowPath {
  wayland,  // the shared-memory Wayland window (WaylandFrontEnd)
  sdl,      // SDL's window, on the video driver it picks (X11 first where DISPLAY is set)
  sdl_x11,  // SDL's window on X11 only: its Wayland driver would not survive this compositor
  none,     // no window here
};

struct Desktop {
  bool x11 = false;  // DISPLAY is set
  // The Wayland compositor's globals when WAYLAND_DISPLAY names one that answered.
  std::optional<WaylandGlobals> wayland;
  std::string wayland_failure;  // why not, when WAYLAND_DISPLAY is set and none answered
  bool wayland_set = false;     // WAYLAND_DISPLAY is set
  // SDL_VIDEODRIVER, when the user chose SDL's drivers; whether it names Wayland's.
  bool sdl_driver_chosen = false;
  bool sdl_driver_wayland = false;
  bool gpu = false;  // a GPU OpenGL could run on
};

// The desktop this process finds: the environment, the compositor's globals (one round trip),
// and whether there is a DRM render node.
Desktop find_desktop();

// The window for this desktop; with WindowPath::none, the reason in `why`.
WindowPath choose_window_path(const Desktop& desktop, std::string& why);

}  // namespace host
