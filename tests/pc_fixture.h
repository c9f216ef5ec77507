// An emulated PC in virtual time with a scripted console, for driving the program's code.
#pragma once

#include <memory>
#include <string>

#include "pc/bus_binding.h"
#include "pc/console_device.h"
#include "pc/machine.h"

namespace testing_pc {

struct VirtualPcOptions {
  std::string input;
  bool output_is_terminal = false;
  bool input_is_terminal = true;  // the console: each line read was echoed with its Enter
  std::size_t free_memory = 512 * 1024;
  std::int64_t calendar_epoch = 1'700'000'000;
};

class VirtualPc {
 public:
  explicit VirtualPc(VirtualPcOptions options = {});

  pc::Machine& machine() { return *machine_; }
  pc::VirtualClock& clock() { return *clock_; }
  pc::ScriptedConsole& console() { return *console_; }

  // Runs the whole program image; its exit status.
  int run_program();

  // Runs code of the program's own on this PC, as the program thread would.
  template <typename F>
  void on_bus(F&& code) {
    pc::BusBinding binding(*machine_);
    code();
  }

 private:
  pc::VirtualClock* clock_;
  pc::ScriptedConsole* console_;
  std::unique_ptr<pc::Machine> machine_;
};

}  // namespace testing_pc
