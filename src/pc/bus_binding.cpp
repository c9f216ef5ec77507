#include "pc/bus_binding.h"

#include <cstdio>
#include <cstdlib>

namespace pc {

void binding::no_machine() {
  std::fputs("emulated PC: hardware accessed from a thread that runs no program\n", stderr);
  std::abort();
}

BusBinding::BusBinding(Machine& machine) : previous_(binding::bound) {
  binding::bound = &machine;
}
BusBinding::~BusBinding() {
  binding::bound = previous_;
}

}  // namespace pc
