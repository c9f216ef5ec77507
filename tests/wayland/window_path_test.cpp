// Which window each desktop gets: never SDL's Wayland driver on a compositor without a seat,
// the shared-memory Wayland window where there is no GPU, and a reason when there is no window.
#include "host/wayland/window_path.h"

#include <gtest/gtest.h>

namespace host {
namespace {

WaylandGlobals globals(std::initializer_list<const char*> interfaces) {
  WaylandGlobals result;
  for (const char* interface : interfaces) result.globals.push_back({interface, 1});
  return result;
}

const WaylandGlobals sway =
    globals({"wl_compositor", "wl_subcompositor", "wl_shm", "zwlr_layer_shell_v1", "xdg_wm_base",
             "wp_viewporter", "wl_seat", "wl_output", "zwlr_screencopy_manager_v1"});
const WaylandGlobals weston_headless =
    globals({"wl_compositor", "wl_subcompositor", "wl_shm", "xdg_wm_base", "wp_viewporter"});
// The bare minimum of a desktop shell, a seat but neither viewporter nor subcompositor.
const WaylandGlobals plain_shell = globals({"wl_compositor", "wl_shm", "xdg_wm_base", "wl_seat"});
const WaylandGlobals plain_shell_no_seat = globals({"wl_compositor", "wl_shm", "xdg_wm_base"});
const WaylandGlobals no_shell = globals({"wl_compositor", "wl_shm", "wl_seat"});
const WaylandGlobals no_shell_no_seat = globals({"wl_compositor", "wl_shm"});

struct Case {
  const char* name;
  Desktop desktop;
  WindowPath path;
  const char* reason;  // part of the reason, for WindowPath::none
};

Desktop desktop(bool x11, std::optional<WaylandGlobals> wayland, bool gpu,
                const char* sdl_driver = nullptr) {
  Desktop result;
  result.x11 = x11;
  result.wayland_set = wayland.has_value();
  result.wayland = std::move(wayland);
  result.gpu = gpu;
  if (sdl_driver) {
    result.sdl_driver_chosen = true;
    result.sdl_driver_wayland = std::string(sdl_driver).find("wayland") != std::string::npos;
  }
  return result;
}

TEST(WindowPath, EachDesktopGetsAWindowThatWorksThere) {
  const Case cases[] = {
      {"x11 alone", desktop(true, std::nullopt, false), WindowPath::sdl, ""},
      {"x11 alone with a gpu", desktop(true, std::nullopt, true), WindowPath::sdl, ""},
      {"sway without a gpu", desktop(false, sway, false), WindowPath::wayland, ""},
      {"sway with a gpu", desktop(false, sway, true), WindowPath::sdl, ""},
      {"sway and xwayland without a gpu", desktop(true, sway, false), WindowPath::wayland, ""},
      {"sway and xwayland with a gpu", desktop(true, sway, true), WindowPath::sdl, ""},
      {"no seat, with a gpu", desktop(false, weston_headless, true), WindowPath::wayland, ""},
      {"no seat, without a gpu", desktop(false, weston_headless, false), WindowPath::wayland, ""},
      {"no viewporter or subcompositor", desktop(false, plain_shell, false), WindowPath::wayland,
       ""},
      {"no viewporter, subcompositor or seat, a gpu", desktop(false, plain_shell_no_seat, true),
       WindowPath::wayland, ""},
      {"no shell, a seat, a gpu", desktop(false, no_shell, true), WindowPath::sdl, ""},
      {"no shell, no seat", desktop(false, no_shell_no_seat, true), WindowPath::none,
       "xdg_wm_base"},
      {"no shell, no seat, x11", desktop(true, no_shell_no_seat, false), WindowPath::sdl_x11, ""},
      {"sdl's wayland chosen, no seat", desktop(false, weston_headless, true, "wayland"),
       WindowPath::wayland, ""},
      {"sdl's wayland chosen, a seat", desktop(false, sway, false, "wayland"), WindowPath::sdl, ""},
      {"sdl's x11 chosen", desktop(true, weston_headless, false, "x11"), WindowPath::sdl, ""},
      {"sdl's wayland chosen, nothing it survives",
       desktop(false, no_shell_no_seat, false, "wayland"), WindowPath::none, "wl_seat"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(choose_window_path(c.desktop, why), c.path) << c.name;
    if (c.path == WindowPath::none) {
      EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
  }
}

TEST(WindowPath, ACompositorThatDoesNotAnswerIsSaid) {
  Desktop gone;
  gone.wayland_set = true;
  gone.wayland_failure = "no Wayland compositor at WAYLAND_DISPLAY=wayland-9";
  std::string why;
  EXPECT_EQ(choose_window_path(gone, why), WindowPath::none);
  EXPECT_EQ(why, gone.wayland_failure);
  gone.x11 = true;
  EXPECT_EQ(choose_window_path(gone, why), WindowPath::sdl);
}

TEST(WaylandGlobals, NamesWhatTheWindowLacks) {
  EXPECT_EQ(sway.missing_for_window(), "");
  EXPECT_EQ(plain_shell.missing_for_window(), "");
  EXPECT_EQ(no_shell.missing_for_window(), "xdg_wm_base");
  EXPECT_EQ(no_shell_no_seat.missing_for_window(), "xdg_wm_base");
  EXPECT_EQ(globals({"xdg_wm_base"}).missing_for_window(), "wl_compositor, wl_shm");
  EXPECT_EQ(sway.version_of("wl_seat"), 1u);
  EXPECT_EQ(weston_headless.version_of("wl_seat"), 0u);
}

// The compositor scales the picture only where it is known to keep its pixels sharp (wlroots'
// software renderer); elsewhere, and wherever viewporter or subcompositor is missing, the window
// scales it itself.
TEST(WaylandGlobals, TheCompositorScalesThePictureOnlyWhereItKeepsItSharp) {
  EXPECT_TRUE(sway.scales_picture_sharply());
  EXPECT_FALSE(weston_headless.scales_picture_sharply());
  EXPECT_FALSE(plain_shell.scales_picture_sharply());
  EXPECT_FALSE(
      globals({"wl_compositor", "wl_shm", "xdg_wm_base", "wl_subcompositor", "zwlr_layer_shell_v1"})
          .scales_picture_sharply());
  EXPECT_FALSE(
      globals({"wl_compositor", "wl_shm", "xdg_wm_base", "wp_viewporter", "zwlr_layer_shell_v1"})
          .scales_picture_sharply());
}

}  // namespace
}  // namespace host
