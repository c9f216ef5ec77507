// What a Wayland compositor offers, asked before anything depends on it: a compositor that lacks
// an interface a path needs is found out here, not by a crash inside a library that assumed it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct WaylandGlobal {
  std::string interface;
  std::uint32_t version = 0;
};

// The globals of the compositor's registry, in the order it announced them.
struct WaylandGlobals {
  std::vector<WaylandGlobal> globals;

  // The highest version offered of an interface, or 0 when it is not offered.
  std::uint32_t version_of(const std::string& interface) const;
  bool has(const std::string& interface) const { return version_of(interface) != 0; }
  // The interfaces the shared-memory window needs and this compositor lacks, as "a, b".
  std::string missing_for_window() const;
  // Whether the compositor may scale the 320 x 200 picture (wp_viewporter, with the border on a
  // surface of its own beneath it, wl_subcompositor) without blurring its pixels. The protocol
  // leaves the filter to the compositor: wlroots' software renderer (sway without a GPU) takes
  // the nearest pixel, weston 10's smooths. Elsewhere the window scales the picture itself.
  bool scales_picture_sharply() const;
};

// Whether WAYLAND_DISPLAY names a display a client could reach: an absolute socket path, or a
// name in XDG_RUNTIME_DIR.
bool wayland_display_set();

// Connects to the compositor WAYLAND_DISPLAY names, lists its globals (one round trip) and
// disconnects; nothing, with the reason in `why`, when it cannot be reached.
std::optional<WaylandGlobals> probe_wayland(std::string& why);

}  // namespace host
