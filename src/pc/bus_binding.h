// Ties the program's view of the PC (the hw:: and dos:: functions) to one Machine, for the
// thread that runs the program, for as long as the binding lives.
#pragma once

namespace pc {

class Machine;

namespace binding {

// Constant-initialised, and defined here: every access is a plain thread-local load, with no
// call, for the field stores every pixel through it.
inline thread_local Machine* bound = nullptr;

[[noreturn, gnu::cold, gnu::noinline]] void no_machine();

}  // namespace binding

// The machine bound to the calling thread; aborts when there is none.
inline Machine& bound_machine() {
  if (!binding::bound) [[unlikely]]
    binding::no_machine();
  return *binding::bound;
}

class BusBinding {
 public:
  explicit BusBinding(Machine& machine);
  ~BusBinding();
  BusBinding(const BusBinding&) = delete;
  BusBinding& operator=(const BusBinding&) = delete;

 private:
  Machine* previous_;
};

}  // namespace pc
