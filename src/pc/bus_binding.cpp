#include "pc/bus_binding.h"

#include <cstdio>
#include <cstdlib>

namespace pc {
namespace {

thread_local Machine* bound = nullptr;

[[noreturn, gnu::cold, gnu::noinline]] void no_machine() {
  std::fputs("emulated PC: hardware accessed from a thread that runs no program\n", stderr);
  std::abort();
}

}  // namespace

Machine& bound_machine() {
  if (!bound) [[unlikely]]
    no_machine();
  return *bound;
}

BusBinding::BusBinding(Machine& machine) : previous_(bound) {
  bound = &machine;
}
BusBinding::~BusBinding() {
  bound = previous_;
}

}  // namespace pc
