// lavalamp: the program on an emulated PC, shown by a front end on this machine.
//
// The front end comes from the environment, since the program ignores its command line:
// LAVALAMP_DISPLAY=window or terminal asks for one (a window that cannot open is said, and the
// terminal used if there is one); unset, a window is used when there is a graphical display
// (DISPLAY or WAYLAND_DISPLAY) and it opens, else the terminal. Which window is decided before
// anything starts on the display (host/wayland/window_path.h): SDL's, or, on a Wayland compositor
// without a GPU or without a seat, the plain Wayland client's.
// LAVALAMP_BORDER=overscan shows the VGA's border around the picture in the window (host/border.h).
// LAVALAMP_TERMINAL_GRAPHICS=cells, palette or sixel draws the terminal's picture that way instead
// of the way the terminal's answers choose (host/terminal/terminal_graphics.h).
// LAVALAMP_FIELD=faithful paints the field with the program's own loop alone; fast (or unset) with
// its fast path where the build has one (fastfield/fast_field.h).
// A value none of these variables takes is refused in one line, status 1, before anything is shown.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "host/border.h"
#include "host/display_descriptors.h"
#include "host/resource_unavailable.h"
#include "host/run.h"
#include "host/terminal/terminal_front_end.h"
#include "host/terminal/terminal_graphics.h"
#include "pc/machine.h"
#ifdef LAVALAMP_HAVE_WINDOW
#include "host/window/window_front_end.h"
#endif
#ifdef LAVALAMP_HAVE_WAYLAND
#include "host/wayland/wayland_front_end.h"
#include "host/wayland/window_path.h"
#endif

namespace {

enum class Choice { automatic, window, terminal };

#if defined(LAVALAMP_HAVE_WINDOW) || defined(LAVALAMP_HAVE_WAYLAND)
#define LAVALAMP_HAVE_A_WINDOW
constexpr const char* displays_built = "window, terminal";
#else
constexpr const char* displays_built = "terminal";
#endif

#ifdef LAVALAMP_HAVE_A_WINDOW
bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}
#endif

bool parse_choice(Choice& choice) {
  const char* value = std::getenv("LAVALAMP_DISPLAY");
  if (!value || !*value) {
    choice = Choice::automatic;
  } else if (std::strcmp(value, "terminal") == 0) {
    choice = Choice::terminal;
#ifdef LAVALAMP_HAVE_A_WINDOW
  } else if (std::strcmp(value, "window") == 0) {
    choice = Choice::window;
#endif
  } else {
    std::fprintf(stderr, "lavalamp: LAVALAMP_DISPLAY=%s is not a display this build has (%s)\n",
                 value, displays_built);
    return false;
  }
  return true;
}

bool parse_border(host::Border& border) {
  const std::optional<host::Border> value = host::border_from_environment();
  if (!value) {
    std::fprintf(stderr, "lavalamp: LAVALAMP_BORDER=%s is not a border lavalamp knows (%s)\n",
                 std::getenv("LAVALAMP_BORDER"), host::border_values);
    return false;
  }
  border = *value;
  return true;
}

#ifdef LAVALAMP_HAVE_A_WINDOW
// SDL's window; on X11 alone when its Wayland driver would not survive the compositor.
std::unique_ptr<host::FrontEnd> open_sdl_window(host::Border border, bool x11_only,
                                                std::string& why) {
#ifdef LAVALAMP_HAVE_WINDOW
  if (x11_only) setenv("SDL_VIDEODRIVER", "x11", 1);
  return host::WindowFrontEnd::open(border, why);
#else
  (void)border;
  (void)x11_only;
  why = "this build has no SDL window, which this desktop needs";
  return nullptr;
#endif
}

// The window this desktop suits.
std::unique_ptr<host::FrontEnd> open_window(host::Border border, std::string& why) {
#ifdef LAVALAMP_HAVE_WAYLAND
  switch (host::choose_window_path(host::find_desktop(), why)) {
    case host::WindowPath::wayland:
      return host::WaylandFrontEnd::open(border, why);
    case host::WindowPath::sdl:
      return open_sdl_window(border, false, why);
    case host::WindowPath::sdl_x11:
      return open_sdl_window(border, true, why);
    case host::WindowPath::none:
      return nullptr;
  }
  return nullptr;
#else
  return open_sdl_window(border, false, why);
#endif
}
#endif

bool terminal_graphics_known() {
  if (host::terminal_graphics_from_environment().known) return true;
  std::fprintf(stderr,
               "lavalamp: LAVALAMP_TERMINAL_GRAPHICS=%s is not a way lavalamp draws in a terminal "
               "(%s)\n",
               std::getenv("LAVALAMP_TERMINAL_GRAPHICS"), host::terminal_graphics_values);
  return false;
}

bool field_setting_known() {
  const char* value = std::getenv("LAVALAMP_FIELD");
  if (!value || !*value || std::strcmp(value, "fast") == 0 || std::strcmp(value, "faithful") == 0)
    return true;
  std::fprintf(stderr,
               "lavalamp: LAVALAMP_FIELD=%s is not a way lavalamp paints the field (fast, "
               "faithful)\n",
               value);
  return false;
}

// The window when it is wanted and opens; the terminal otherwise.
std::unique_ptr<host::FrontEnd> open_front_end(Choice choice, host::Border border,
                                               std::string& why) {
#ifdef LAVALAMP_HAVE_A_WINDOW
  const bool desktop = is_set("DISPLAY") || is_set("WAYLAND_DISPLAY");
  if (choice == Choice::window || (choice == Choice::automatic && desktop)) {
    if (auto window = open_window(border, why)) return window;
    // The display may well be there, only the descriptors to reach it missing: the terminal
    // would want descriptors too, and what failed is said instead of a fall back on it.
    if (const int error = host::display_descriptors_refused())
      throw host::ResourceUnavailable("cannot connect to the display for the window", error);
    why = "cannot open a window: " + why;
    if (!isatty(STDOUT_FILENO)) return nullptr;
    std::fprintf(stderr, "lavalamp: %s; using the terminal instead\n", why.c_str());
  }
#else
  (void)choice;
  (void)border;
#endif
  return host::TerminalFrontEnd::open(why);
}

}  // namespace

int main() {
  Choice choice;
  host::Border border;
  if (!parse_choice(choice) || !parse_border(border) || !terminal_graphics_known() ||
      !field_setting_known())
    return 1;
  pc::Machine machine;
  return host::run(
      machine, [choice, border](std::string& why) { return open_front_end(choice, border, why); });
}
