#include "host/wayland/wayland_window.h"

#include "host/wayland/picture_scaler.h"
#include "host/window/window_scaling.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland/viewporter-client-protocol.h>
#include <wayland/xdg-decoration-unstable-v1-client-protocol.h>
#include <wayland/xdg-shell-client-protocol.h>
#include <xkbcommon/xkbcommon-names.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace host {
namespace {

constexpr int picture_width = 320;
constexpr int picture_height = 200;
// The window's size when the compositor leaves it to the window and names no output.
constexpr PixelSize unknown_output_size{1280, 960};
// Enough that one is free while the compositor holds the one shown and the one before.
constexpr std::size_t buffer_count = 3;
// The unused top byte of an XRGB8888 pixel, all ones as in an opaque ARGB8888 one.
constexpr std::uint32_t opaque_padding = 0xFF000000;
// How long show() waits for the compositor's first configure.
constexpr int configure_wait_ms = 2000;

// The evdev code of Esc, and the key code xkbcommon gives it (evdev + 8).
constexpr xkb_keycode_t escape_keycode = 1 + 8;

template <typename T>
void destroy(T*& object, void (*destroyer)(T*)) {
  if (object) destroyer(object);
  object = nullptr;
}

}  // namespace

// ---- connection and globals ------------------------------------------------------------------

void WaylandWindow::on_global(void* data, wl_registry* registry, std::uint32_t name,
                              const char* interface, std::uint32_t version) {
  auto* self = static_cast<WaylandWindow*>(data);
  self->globals_.globals.push_back({interface, version});
  const std::string_view offered(interface);
  if (offered == wl_compositor_interface.name && !self->compositor_) {
    self->compositor_ = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
  } else if (offered == wl_subcompositor_interface.name && !self->subcompositor_) {
    self->subcompositor_ = static_cast<wl_subcompositor*>(
        wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
  } else if (offered == wl_shm_interface.name && !self->shm_) {
    self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (offered == xdg_wm_base_interface.name && !self->wm_base_) {
    self->wm_base_ = static_cast<xdg_wm_base*>(
        wl_registry_bind(registry, name, &xdg_wm_base_interface, std::min(version, 2u)));
    static constexpr xdg_wm_base_listener listener{on_ping};
    xdg_wm_base_add_listener(self->wm_base_, &listener, self);
  } else if (offered == wp_viewporter_interface.name && !self->viewporter_) {
    self->viewporter_ =
        static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
  } else if (offered == zxdg_decoration_manager_v1_interface.name && !self->decorations_) {
    self->decorations_ = static_cast<zxdg_decoration_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
  } else if (offered == wl_output_interface.name && !self->output_) {
    self->output_ = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
    // Bound at version 2: the compositor sends neither name nor description.
    static constexpr wl_output_listener listener{on_output_geometry, on_output_mode, on_output_done,
                                                 on_output_scale,    nullptr,        nullptr};
    wl_output_add_listener(self->output_, &listener, self);
  } else if (offered == wl_seat_interface.name && !self->seat_) {
    self->seat_ = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
    static constexpr wl_seat_listener listener{on_capabilities, on_seat_name};
    wl_seat_add_listener(self->seat_, &listener, self);
  }
}

void WaylandWindow::on_global_remove(void*, wl_registry*, std::uint32_t) {}

void WaylandWindow::on_output_geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t,
                                       std::int32_t, std::int32_t, const char*, const char*,
                                       std::int32_t) {}

void WaylandWindow::on_output_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                                   std::int32_t height, std::int32_t) {
  auto* self = static_cast<WaylandWindow*>(data);
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  self->output_width_ = width;
  self->output_height_ = height;
}

void WaylandWindow::on_output_done(void*, wl_output*) {}

void WaylandWindow::on_output_scale(void* data, wl_output*, std::int32_t factor) {
  static_cast<WaylandWindow*>(data)->output_scale_ = std::max(1, factor);
}

void WaylandWindow::on_ping(void*, xdg_wm_base* base, std::uint32_t serial) {
  xdg_wm_base_pong(base, serial);
}

std::unique_ptr<WaylandWindow> WaylandWindow::connect(Listener listener, std::string& why) {
  if (!wayland_display_set()) {
    why = "no Wayland display is set (WAYLAND_DISPLAY, with XDG_RUNTIME_DIR)";
    return nullptr;
  }
  std::unique_ptr<WaylandWindow> window(new WaylandWindow());
  window->listener_ = std::move(listener);
  window->display_ = wl_display_connect(nullptr);
  if (!window->display_) {
    why = std::string("no Wayland compositor at WAYLAND_DISPLAY=") +
          std::getenv("WAYLAND_DISPLAY") + " (" + std::strerror(errno) + ")";
    return nullptr;
  }
  if (!window->bind_globals(why)) return nullptr;
  return window;
}

bool WaylandWindow::bind_globals(std::string& why) {
  registry_ = wl_display_get_registry(display_);
  static constexpr wl_registry_listener listener{on_global, on_global_remove};
  wl_registry_add_listener(registry_, &listener, this);
  // The globals, then what binding the seat made the compositor send (its keyboard).
  if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
    why = connection_error();
    return false;
  }
  const std::string missing = globals_.missing_for_window();
  if (!missing.empty()) {
    why = "the Wayland compositor offers no " + missing;
    return false;
  }
  compositor_scales_ = globals_.scales_picture_sharply() && viewporter_ && subcompositor_;
  xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  return true;
}

std::string WaylandWindow::connection_error() const {
  const int error = wl_display_get_error(display_);
  if (error == EPROTO) return "the Wayland compositor refused a request of the window";
  return std::string("the connection to the Wayland compositor was lost (") +
         std::strerror(error ? error : EPIPE) + ")";
}

WaylandWindow::~WaylandWindow() {
  hide();
  destroy(key_state_, xkb_state_unref);
  destroy(keymap_, xkb_keymap_unref);
  destroy(xkb_, xkb_context_unref);
  if (keyboard_) wl_keyboard_release(keyboard_);
  keyboard_ = nullptr;
  if (seat_) wl_seat_release(seat_);
  seat_ = nullptr;
  destroy(decorations_, zxdg_decoration_manager_v1_destroy);
  if (output_) wl_output_destroy(output_);
  output_ = nullptr;
  destroy(viewporter_, wp_viewporter_destroy);
  destroy(wm_base_, xdg_wm_base_destroy);
  destroy(shm_, wl_shm_destroy);
  destroy(subcompositor_, wl_subcompositor_destroy);
  destroy(compositor_, wl_compositor_destroy);
  destroy(registry_, wl_registry_destroy);
  if (display_) {
    wl_display_flush(display_);
    wl_display_disconnect(display_);
  }
}

// ---- the window ------------------------------------------------------------------------------

bool WaylandWindow::show(const std::string& title, std::string& why) {
  if (toplevel_) return true;
  surface_ = wl_compositor_create_surface(compositor_);
  if (compositor_scales_) {
    viewport_ = wp_viewporter_get_viewport(viewporter_, surface_);
    picture_surface_ = wl_compositor_create_surface(compositor_);
    picture_subsurface_ =
        wl_subcompositor_get_subsurface(subcompositor_, picture_surface_, surface_);
    picture_viewport_ = wp_viewporter_get_viewport(viewporter_, picture_surface_);
    // The picture never takes input: keys and the pointer go to the window beneath it.
    wl_region* nothing = wl_compositor_create_region(compositor_);
    wl_surface_set_input_region(picture_surface_, nothing);
    wl_region_destroy(nothing);
  }

  xdg_surface_ = xdg_wm_base_get_xdg_surface(wm_base_, surface_);
  static constexpr xdg_surface_listener surface_listener{on_surface_configure};
  xdg_surface_add_listener(xdg_surface_, &surface_listener, this);
  toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
  // Bound at version 2: the compositor sends neither bounds nor capabilities.
  static constexpr xdg_toplevel_listener toplevel_listener{on_toplevel_configure, on_toplevel_close,
                                                           nullptr, nullptr};
  xdg_toplevel_add_listener(toplevel_, &toplevel_listener, this);
  xdg_toplevel_set_title(toplevel_, title.c_str());
  xdg_toplevel_set_app_id(toplevel_, "lavalamp");
  xdg_toplevel_set_min_size(toplevel_, 320, 240);
  // The title bar and the close button are the compositor's to draw, where it offers to (KDE's
  // KWin draws none for a window that does not ask; sway draws its own either way).
  if (decorations_) {
    decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(decorations_, toplevel_);
    zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  configured_ = false;
  fullscreen_ = false;
  needs_redraw_ = true;
  border_shown_ = ~std::uint32_t{0};
  PixelSize size = unknown_output_size;
  if (output_width_ > 0 && output_height_ > 0) {
    size = default_window_size({output_width_ / output_scale_, output_height_ / output_scale_});
  }
  windowed_width_ = size.width;
  windowed_height_ = size.height;
  wl_surface_commit(surface_);  // no buffer yet: the compositor answers with a configure

  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(configure_wait_ms);
  while (!configured_) {
    if (!flush(why)) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;  // drawn once it comes
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    if (wl_display_prepare_read(display_) != 0) {
      if (wl_display_dispatch_pending(display_) < 0) break;
      continue;
    }
    if (poll(&fd, 1, static_cast<int>(left.count())) > 0) {
      if (wl_display_read_events(display_) < 0) break;
    } else {
      wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) break;
  }
  if (wl_display_get_error(display_) != 0) {
    why = connection_error();
    return false;
  }
  return true;
}

void WaylandWindow::hide() {
  picture_buffers_.clear();
  border_buffers_.clear();
  window_buffers_.clear();
  destroy(picture_viewport_, wp_viewport_destroy);
  destroy(picture_subsurface_, wl_subsurface_destroy);
  destroy(picture_surface_, wl_surface_destroy);
  destroy(decoration_, zxdg_toplevel_decoration_v1_destroy);
  destroy(toplevel_, xdg_toplevel_destroy);
  destroy(xdg_surface_, xdg_surface_destroy);
  destroy(viewport_, wp_viewport_destroy);
  destroy(surface_, wl_surface_destroy);
  configured_ = false;
  if (display_) wl_display_flush(display_);
}

void WaylandWindow::set_title(const std::string& title) {
  if (toplevel_) xdg_toplevel_set_title(toplevel_, title.c_str());
}

void WaylandWindow::toggle_fullscreen() {
  if (!toplevel_) return;
  if (fullscreen_) {
    xdg_toplevel_unset_fullscreen(toplevel_);
  } else {
    xdg_toplevel_set_fullscreen(toplevel_, nullptr);
  }
}

void WaylandWindow::on_toplevel_configure(void* data, xdg_toplevel*, std::int32_t width,
                                          std::int32_t height, wl_array* states) {
  auto* self = static_cast<WaylandWindow*>(data);
  self->pending_width_ = width;
  self->pending_height_ = height;
  self->pending_fullscreen_ = false;
  const auto* state = static_cast<const std::uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
    if (state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) self->pending_fullscreen_ = true;
  }
}

void WaylandWindow::on_toplevel_close(void* data, xdg_toplevel*) {
  auto* self = static_cast<WaylandWindow*>(data);
  if (self->listener_.close) self->listener_.close();
}

void WaylandWindow::on_surface_configure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto* self = static_cast<WaylandWindow*>(data);
  xdg_surface_ack_configure(surface, serial);
  self->apply_configure();
}

// The size the compositor asked for, or the window's own when it leaves that open: the border's
// surface stretched over all of it, the picture in its 4:3 middle (or one buffer of that size
// holding both, where the window scales the picture itself).
void WaylandWindow::apply_configure() {
  const bool was_fullscreen = fullscreen_;
  fullscreen_ = pending_fullscreen_;
  int width = pending_width_;
  int height = pending_height_;
  if (width <= 0 || height <= 0) {
    width = windowed_width_;
    height = windowed_height_;
  } else if (!fullscreen_) {
    windowed_width_ = width;
    windowed_height_ = height;
  }
  if (configured_ && width == width_ && height == height_ && was_fullscreen == fullscreen_) return;
  configured_ = true;
  width_ = width;
  height_ = height;
  const PixelRect picture = letterbox({width, height});
  xdg_surface_set_window_geometry(xdg_surface_, 0, 0, width, height);
  if (compositor_scales_) {
    wp_viewport_set_destination(viewport_, width, height);
    wl_subsurface_set_position(picture_subsurface_, picture.x, picture.y);
    wp_viewport_set_destination(picture_viewport_, picture.width, picture.height);
  }
  needs_redraw_ = true;
}

ShmBuffer* WaylandWindow::free_buffer(std::vector<std::unique_ptr<ShmBuffer>>& buffers, int width,
                                      int height) {
  const auto fits = [&](const std::unique_ptr<ShmBuffer>& buffer) {
    return buffer->width() == width && buffer->height() == height;
  };
  // Those of the window's size before a resize go once the compositor has let them go.
  std::erase_if(buffers, [&](const auto& buffer) { return !buffer->busy() && !fits(buffer); });
  std::size_t held = 0;
  for (auto& buffer : buffers) {
    if (!fits(buffer)) continue;
    if (!buffer->busy()) return buffer.get();
    ++held;
  }
  if (held >= buffer_count) return nullptr;
  std::string why;
  auto buffer = ShmBuffer::create(shm_, width, height, why);
  if (!buffer) return nullptr;
  buffers.push_back(std::move(buffer));
  return buffers.back().get();
}

bool WaylandWindow::present(const std::uint8_t* pixels,
                            const std::array<std::uint32_t, 256>& colours, std::uint32_t border) {
  if (!configured_) return false;
  // The padding byte of XRGB8888 set: weston's pixman renderer copies it into its framebuffer
  // unchanged, and whatever reads that back as ARGB (its screenshooter) found the picture
  // transparent where the byte was 0.
  std::array<std::uint32_t, 256> opaque;
  for (std::size_t i = 0; i < opaque.size(); ++i) opaque[i] = colours[i] | opaque_padding;
  if (!compositor_scales_) return present_scaled(pixels, opaque, border | opaque_padding);

  ShmBuffer* picture = free_buffer(picture_buffers_, picture_width, picture_height);
  ShmBuffer* frame = nullptr;
  const bool new_border = needs_redraw_ || border != border_shown_;
  if (new_border) frame = free_buffer(border_buffers_, 1, 1);
  if (!picture || (new_border && !frame)) return false;

  std::uint32_t* out = picture->pixels();
  for (int i = 0; i < picture_width * picture_height; ++i) out[i] = opaque[pixels[i]];
  picture->attached();
  wl_surface_attach(picture_surface_, picture->buffer(), 0, 0);
  wl_surface_damage_buffer(picture_surface_, 0, 0, picture_width, picture_height);
  wl_surface_commit(picture_surface_);  // takes effect with the window's commit below
  if (new_border) {
    frame->pixels()[0] = border | opaque_padding;
    frame->attached();
    wl_surface_attach(surface_, frame->buffer(), 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, 1, 1);
    border_shown_ = border;
  }
  wl_surface_commit(surface_);
  needs_redraw_ = false;
  std::string why;
  flush(why);  // a lost connection is found at the next dispatch
  return true;
}

// The whole window in one buffer, the picture scaled into it here.
bool WaylandWindow::present_scaled(const std::uint8_t* pixels,
                                   const std::array<std::uint32_t, 256>& colours,
                                   std::uint32_t border) {
  ShmBuffer* window = free_buffer(window_buffers_, width_, height_);
  if (!window) return false;
  draw_scaled_picture(pixels, colours, border, window->pixels(), width_, height_);
  window->attached();
  wl_surface_attach(surface_, window->buffer(), 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, width_, height_);
  wl_surface_commit(surface_);
  needs_redraw_ = false;
  std::string why;
  flush(why);  // a lost connection is found at the next dispatch
  return true;
}

// ---- events ----------------------------------------------------------------------------------

bool WaylandWindow::flush(std::string& why) {
  // A compositor that reads slowly leaves the rest in the queue: EAGAIN is no failure.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    why = connection_error();
    return false;
  }
  return true;
}

bool WaylandWindow::dispatch(std::string& why) {
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) {
      why = connection_error();
      return false;
    }
  }
  if (!flush(why)) {
    wl_display_cancel_read(display_);
    return false;
  }
  pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
  if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR))) {
    if (wl_display_read_events(display_) < 0) {
      why = connection_error();
      return false;
    }
  } else {
    wl_display_cancel_read(display_);
  }
  if (wl_display_dispatch_pending(display_) < 0 || wl_display_get_error(display_) != 0) {
    why = connection_error();
    return false;
  }
  return true;
}

// ---- keys ------------------------------------------------------------------------------------

void WaylandWindow::on_capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  auto* self = static_cast<WaylandWindow*>(data);
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (keyboard && !self->keyboard_) {
    self->keyboard_ = wl_seat_get_keyboard(seat);
    static constexpr wl_keyboard_listener listener{on_keymap, on_enter,     on_leave,
                                                   on_key,    on_modifiers, on_repeat_info};
    wl_keyboard_add_listener(self->keyboard_, &listener, self);
  } else if (!keyboard && self->keyboard_) {
    wl_keyboard_release(self->keyboard_);
    self->keyboard_ = nullptr;
  }
}

void WaylandWindow::on_seat_name(void*, wl_seat*, const char*) {}

// Each keyboard of the seat may bring a keymap of its own (a virtual keyboard sends the one it
// made up): the newest applies.
void WaylandWindow::on_keymap(void* data, wl_keyboard*, std::uint32_t format, int fd,
                              std::uint32_t size) {
  auto* self = static_cast<WaylandWindow*>(data);
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !self->xkb_) {
    close(fd);
    return;
  }
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  xkb_keymap* keymap = xkb_keymap_new_from_buffer(
      self->xkb_, static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size),
      XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (!keymap) return;
  destroy(self->key_state_, xkb_state_unref);
  destroy(self->keymap_, xkb_keymap_unref);
  self->keymap_ = keymap;
  self->key_state_ = xkb_state_new(keymap);
  // A keymap of a real keyboard has Esc where the PC has it.
  const xkb_keysym_t* symbols = nullptr;
  self->positional_keymap_ =
      xkb_keymap_key_get_syms_by_level(keymap, escape_keycode, 0, 0, &symbols) == 1 &&
      symbols[0] == XKB_KEY_Escape;
}

void WaylandWindow::on_enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void WaylandWindow::on_leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void WaylandWindow::on_repeat_info(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

void WaylandWindow::on_modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                                 std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
  auto* self = static_cast<WaylandWindow*>(data);
  if (self->key_state_)
    xkb_state_update_mask(self->key_state_, depressed, latched, locked, 0, 0, group);
}

// A key going down (the compositor repeats none: a held key is one press).
void WaylandWindow::on_key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t,
                           std::uint32_t key, std::uint32_t state) {
  auto* self = static_cast<WaylandWindow*>(data);
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !self->key_state_ || !self->listener_.key) return;
  const xkb_keycode_t code = key + 8;
  WaylandKeyPress press;
  press.code = key;
  press.symbol = xkb_state_key_get_one_sym(self->key_state_, code);
  press.character = xkb_keysym_to_utf32(press.symbol);
  press.ctrl = xkb_state_mod_name_is_active(self->key_state_, XKB_MOD_NAME_CTRL,
                                            XKB_STATE_MODS_EFFECTIVE) > 0;
  press.alt = xkb_state_mod_name_is_active(self->key_state_, XKB_MOD_NAME_ALT,
                                           XKB_STATE_MODS_EFFECTIVE) > 0;
  press.logo = xkb_state_mod_name_is_active(self->key_state_, XKB_MOD_NAME_LOGO,
                                            XKB_STATE_MODS_EFFECTIVE) > 0;
  press.num_lock = xkb_state_led_name_is_active(self->key_state_, XKB_LED_NAME_NUM) > 0;
  press.positional = self->positional_keymap_;
  self->listener_.key(press);
}

}  // namespace host
