// An emulated PC in virtual time, for running the program's own code outside its program image:
// the benchmarks bind it to their thread and call the field and palette operations directly.
#pragma once

#include <memory>

#include "pc/bus_binding.h"
#include "pc/console_device.h"
#include "pc/machine.h"

namespace bench {

class VirtualMachine {
 public:
  VirtualMachine()
      : machine_(pc::MachineConfig{std::make_unique<pc::VirtualClock>(),
                                   std::make_unique<pc::ScriptedConsole>(), 64 * 1024,
                                   1'700'000'000}) {}

  pc::Machine& machine() { return machine_; }

 private:
  pc::Machine machine_;
};

}  // namespace bench
