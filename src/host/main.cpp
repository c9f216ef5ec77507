// lavalamp: the program on an emulated PC, shown by a front end on this machine.
//
// The front end comes from the environment, since the program ignores its command line:
// LAVALAMP_DISPLAY=window or terminal forces one; unset, a window is used when there is a
// graphical display (DISPLAY or WAYLAND_DISPLAY) and SDL's video starts on it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/program_thread.h"
#include "host/signals.h"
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

int run_in_terminal(host::HostSignals& signals, pc::Machine& machine) {
  if (!isatty(STDOUT_FILENO)) {
    std::fputs(
        "lavalamp: standard output is not a terminal and there is no other display to show the "
        "picture on\n",
        stderr);
    return 1;
  }
  host::TerminalFrontEnd front_end(machine, signals);
  machine.set_display(&front_end);
  host::ProgramThread program(machine);
  return front_end.run(program);
}

}  // namespace

int main() {
  Choice choice;
  if (!parse_choice(choice)) return 1;

  host::HostSignals signals;  // before any thread starts, so that all of them block the signals
  pc::Machine machine;

#ifdef LAVALAMP_HAVE_WINDOW
  const bool desktop = is_set("DISPLAY") || is_set("WAYLAND_DISPLAY");
  if (choice == Choice::window || (choice == Choice::automatic && desktop)) {
    std::string why;
    if (auto front_end = host::WindowFrontEnd::open(machine, signals, why)) {
      machine.set_display(front_end.get());
      host::ProgramThread program(machine);
      return front_end->run(program);
    }
    const bool fall_back = isatty(STDOUT_FILENO);
    std::fprintf(stderr, "lavalamp: cannot open a window: %s%s\n", why.c_str(),
                 fall_back ? "; using the terminal instead" : "");
    if (!fall_back) return 1;
  }
#endif
  return run_in_terminal(signals, machine);
}
