// lavalamp: the program on an emulated PC, shown by a front end on this machine.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/program_thread.h"
#include "host/signals.h"
#include "host/terminal/terminal_front_end.h"
#include "pc/machine.h"

int main() {
  const char* choice = std::getenv("LAVALAMP_DISPLAY");
  if (choice && *choice && std::strcmp(choice, "terminal") != 0) {
    std::fprintf(stderr,
                 "lavalamp: LAVALAMP_DISPLAY=%s is not a display this build has (terminal)\n",
                 choice);
    return 1;
  }
  if (!isatty(STDOUT_FILENO)) {
    std::fputs(
        "lavalamp: standard output is not a terminal and there is no other display to show the "
        "picture on\n",
        stderr);
    return 1;
  }

  host::HostSignals signals;  // before any thread starts, so that all of them block the signals
  pc::Machine machine;
  host::TerminalFrontEnd front_end(machine, signals);
  machine.set_display(&front_end);
  host::ProgramThread program(machine);
  return front_end.run(program);
}
