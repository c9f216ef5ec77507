// A window of a Wayland compositor without SDL and without a GPU: an xdg-shell toplevel whose
// picture is a 320 x 200 shared-memory buffer that the compositor scales (wp_viewporter) into a
// 4:3 rectangle, on a one-pixel buffer of the border's colour stretched over the whole window.
// It opens at the SDL window's size (window_scaling.h) for the first output, unless the
// compositor chooses.
// The compositor does the scaling, so a frame costs the client one pass over 64,000 pixels.
// Where the compositor cannot scale it, or would smooth it
// (WaylandGlobals::scales_picture_sharply), the window is one buffer of its own size instead, the
// picture scaled into it by the client.
//
// Nothing here waits for the compositor's frame callbacks: the caller presents on its own clock,
// and a frame that finds every buffer still held by the compositor is drawn at the next present.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/wayland/shm_buffer.h"
#include "host/wayland/wayland_globals.h"

struct wl_array;
struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_subcompositor;
struct wl_shm;
struct wl_seat;
struct wl_output;
struct wl_keyboard;
struct wl_surface;
struct wl_subsurface;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct wp_viewporter;
struct wp_viewport;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;

namespace host {

// One key pressed in the window, as the compositor's keymap says.
struct WaylandKeyPress {
  std::uint32_t code = 0;       // the evdev key code (the keymap's key code less 8)
  xkb_keysym_t symbol = 0;      // what the key means in the layout, Shift and the like applied
  std::uint32_t character = 0;  // the character that symbol types, 0 for none; Ctrl not applied
  bool ctrl = false;
  bool alt = false;
  bool logo = false;  // the Super or Windows key
  bool num_lock = false;
  // Whether the codes are places on a PC keyboard: a keymap from a real keyboard's layout. A
  // virtual keyboard (wtype, an on-screen keyboard) numbers its keys as it pleases.
  bool positional = true;
};

class WaylandWindow {
 public:
  struct Listener {
    std::function<void(const WaylandKeyPress&)> key;
    std::function<void()> close;  // the close button, or the compositor's own way to close
  };

  // Connects to the compositor and binds what the window needs; nullptr, with the reason in
  // `why`, when it cannot be reached or lacks an interface the window needs.
  static std::unique_ptr<WaylandWindow> connect(Listener listener, std::string& why);
  ~WaylandWindow();
  WaylandWindow(const WaylandWindow&) = delete;
  WaylandWindow& operator=(const WaylandWindow&) = delete;

  const WaylandGlobals& globals() const { return globals_; }
  bool has_keyboard() const { return seat_ != nullptr; }

  // The toplevel with this title, waiting briefly for the compositor's first configure so that
  // the first frame already fits; false, with the reason in `why`, when the connection failed.
  bool show(const std::string& title, std::string& why);
  // The toplevel and its surfaces destroyed; the connection stays.
  void hide();
  bool shown() const { return toplevel_ != nullptr; }

  void set_title(const std::string& title);
  void toggle_fullscreen();

  // Draws the picture, 320 x 200 pixel values shown in `colours` (0x00RRGGBB), on a border of
  // `border`, and commits it. Nothing is drawn before the compositor has configured the window,
  // or while it holds every buffer: false then, and the caller presents again later.
  bool present(const std::uint8_t* pixels, const std::array<std::uint32_t, 256>& colours,
               std::uint32_t border);
  // Whether what the window shows is lost or its layout changed: the picture must be drawn again.
  bool needs_redraw() const { return needs_redraw_; }

  // Reads and handles whatever the compositor sent, without blocking. False, with the reason in
  // `why`, once the connection is lost.
  bool dispatch(std::string& why);

 private:
  WaylandWindow() = default;
  bool bind_globals(std::string& why);
  bool flush(std::string& why);
  void apply_configure();
  bool present_scaled(const std::uint8_t* pixels, const std::array<std::uint32_t, 256>& colours,
                      std::uint32_t border);
  // One the compositor does not hold, of this size, or nullptr when all are held.
  ShmBuffer* free_buffer(std::vector<std::unique_ptr<ShmBuffer>>& buffers, int width, int height);
  std::string connection_error() const;

  // The compositor's events.
  static void on_global(void* data, wl_registry* registry, std::uint32_t name,
                        const char* interface, std::uint32_t version);
  static void on_global_remove(void* data, wl_registry* registry, std::uint32_t name);
  static void on_ping(void* data, xdg_wm_base* base, std::uint32_t serial);
  static void on_surface_configure(void* data, xdg_surface* surface, std::uint32_t serial);
  static void on_toplevel_configure(void* data, xdg_toplevel* toplevel, std::int32_t width,
                                    std::int32_t height, wl_array* states);
  static void on_toplevel_close(void* data, xdg_toplevel* toplevel);
  static void on_output_geometry(void* data, wl_output* output, std::int32_t x, std::int32_t y,
                                 std::int32_t width_mm, std::int32_t height_mm,
                                 std::int32_t subpixel, const char* make, const char* model,
                                 std::int32_t transform);
  static void on_output_mode(void* data, wl_output* output, std::uint32_t flags, std::int32_t width,
                             std::int32_t height, std::int32_t refresh);
  static void on_output_done(void* data, wl_output* output);
  static void on_output_scale(void* data, wl_output* output, std::int32_t factor);
  static void on_capabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
  static void on_seat_name(void* data, wl_seat* seat, const char* name);
  static void on_keymap(void* data, wl_keyboard* keyboard, std::uint32_t format, int fd,
                        std::uint32_t size);
  static void on_enter(void* data, wl_keyboard* keyboard, std::uint32_t serial, wl_surface* surface,
                       wl_array* keys);
  static void on_leave(void* data, wl_keyboard* keyboard, std::uint32_t serial,
                       wl_surface* surface);
  static void on_key(void* data, wl_keyboard* keyboard, std::uint32_t serial, std::uint32_t time,
                     std::uint32_t key, std::uint32_t state);
  static void on_modifiers(void* data, wl_keyboard* keyboard, std::uint32_t serial,
                           std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                           std::uint32_t group);
  static void on_repeat_info(void* data, wl_keyboard* keyboard, std::int32_t rate,
                             std::int32_t delay);

  Listener listener_;
  WaylandGlobals globals_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_subcompositor* subcompositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  zxdg_decoration_manager_v1* decorations_ = nullptr;  // where the compositor offers to draw them
  wl_seat* seat_ = nullptr;
  // The first output's size in the compositor's units, for the window's size on opening.
  wl_output* output_ = nullptr;
  int output_width_ = 0;
  int output_height_ = 0;
  int output_scale_ = 1;
  wl_keyboard* keyboard_ = nullptr;

  // The window: the border's surface, and the picture's above it.
  wl_surface* surface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  wl_surface* picture_surface_ = nullptr;
  wl_subsurface* picture_subsurface_ = nullptr;
  wp_viewport* picture_viewport_ = nullptr;
  std::vector<std::unique_ptr<ShmBuffer>> picture_buffers_;
  std::vector<std::unique_ptr<ShmBuffer>> border_buffers_;
  // Where the window scales the picture itself: the whole window's, at its size.
  bool compositor_scales_ = true;
  std::vector<std::unique_ptr<ShmBuffer>> window_buffers_;
  std::uint32_t border_shown_ = ~std::uint32_t{0};

  // The size the compositor asked for (0: the window's choice), taken at its configure.
  int pending_width_ = 0;
  int pending_height_ = 0;
  bool pending_fullscreen_ = false;
  bool configured_ = false;
  bool fullscreen_ = false;
  int width_ = 0;
  int height_ = 0;
  int windowed_width_ = 0;
  int windowed_height_ = 0;
  bool needs_redraw_ = true;

  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* key_state_ = nullptr;
  bool positional_keymap_ = true;
};

}  // namespace host
