// lavalamp: the program on an emulated PC, shown by a front end on this machine.
//
// The front end comes from the environment, since the program ignores its command line:
// LAVALAMP_DISPLAY=window or terminal asks for one (a window that cannot open is said, and the
// terminal used if there is one); unset, a window is used when there is a graphical display
// (DISPLAY or WAYLAND_DISPLAY) and SDL's video starts on it, else the terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/run.h"
#include "host/terminal/terminal_front_end.h"
#include "pc/machine.h"
#ifdef LAVALAMP_HAVE_WINDOW
#include "host/window/window_front_end.h"
#endif

namespace {

enum class Choice { automatic, window, terminal };

#ifdef LAVALAMP_HAVE_WINDOW
constexpr const char* displays_built = "window, terminal";
#else
constexpr const char* displays_built = "terminal";
#endif

#ifdef LAVALAMP_HAVE_WINDOW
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
#ifdef LAVALAMP_HAVE_WINDOW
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

// The window when it is wanted and opens; the terminal otherwise.
std::unique_ptr<host::FrontEnd> open_front_end(Choice choice, std::string& why) {
#ifdef LAVALAMP_HAVE_WINDOW
  const bool desktop = is_set("DISPLAY") || is_set("WAYLAND_DISPLAY");
  if (choice == Choice::window || (choice == Choice::automatic && desktop)) {
    if (auto window = host::WindowFrontEnd::open(why)) return window;
    why = "cannot open a window: " + why;
    if (!isatty(STDOUT_FILENO)) return nullptr;
    std::fprintf(stderr, "lavalamp: %s; using the terminal instead\n", why.c_str());
  }
#else
  (void)choice;
#endif
  return host::TerminalFrontEnd::open(why);
}

}  // namespace

int main() {
  Choice choice;
  if (!parse_choice(choice)) return 1;
  pc::Machine machine;
  return host::run(machine, [choice](std::string& why) { return open_front_end(choice, why); });
}
