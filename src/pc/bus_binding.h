// Ties the program's view of the PC (the hw:: and dos:: functions) to one Machine, for the
// thread that runs the program, for as long as the binding lives.
#pragma once

namespace pc {

class Machine;

// The machine bound to the calling thread; aborts when there is none.
Machine& bound_machine();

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
