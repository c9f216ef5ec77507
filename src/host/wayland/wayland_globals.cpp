#include "host/wayland/wayland_globals.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace host {
namespace {

// What the shared-memory window cannot do without.
constexpr const char* window_needs[] = {"wl_compositor", "wl_shm", "xdg_wm_base"};

// The prefix of the protocols that compositors built on wlroots offer (layer shell, screencopy).
constexpr std::string_view wlroots_prefix = "zwlr_";

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

void on_global(void* data, wl_registry*, std::uint32_t, const char* interface,
               std::uint32_t version) {
  static_cast<WaylandGlobals*>(data)->globals.push_back({interface, version});
}

void on_global_remove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener listener{on_global, on_global_remove};

}  // namespace

std::uint32_t WaylandGlobals::version_of(const std::string& interface) const {
  std::uint32_t version = 0;
  for (const WaylandGlobal& global : globals) {
    if (global.interface == interface) version = std::max(version, global.version);
  }
  return version;
}

std::string WaylandGlobals::missing_for_window() const {
  std::string missing;
  for (const char* interface : window_needs) {
    if (has(interface)) continue;
    if (!missing.empty()) missing += ", ";
    missing += interface;
  }
  return missing;
}

bool WaylandGlobals::scales_picture_sharply() const {
  if (!has("wp_viewporter") || !has("wl_subcompositor")) return false;
  return std::any_of(globals.begin(), globals.end(), [](const WaylandGlobal& global) {
    return global.interface.compare(0, wlroots_prefix.size(), wlroots_prefix) == 0;
  });
}

bool wayland_display_set() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name && *name && (*name == '/' || is_set("XDG_RUNTIME_DIR"));
}

std::optional<WaylandGlobals> probe_wayland(std::string& why) {
  if (!wayland_display_set()) {
    why = "no Wayland display is set (WAYLAND_DISPLAY, with XDG_RUNTIME_DIR)";
    return std::nullopt;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    why = std::string("no Wayland compositor at WAYLAND_DISPLAY=") +
          std::getenv("WAYLAND_DISPLAY") + " (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  WaylandGlobals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &globals);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) {
    why = "the Wayland compositor did not answer";
    return std::nullopt;
  }
  return globals;
}

}  // namespace host
