#include "pc_fixture.h"

#include "sim/program.h"

namespace testing_pc {

VirtualPc::VirtualPc(VirtualPcOptions options) {
  auto clock = std::make_unique<pc::VirtualClock>();
  auto console = std::make_unique<pc::ScriptedConsole>(options.input, options.output_is_terminal,
                                                       options.input_is_terminal);
  clock_ = clock.get();
  console_ = console.get();
  machine_ = std::make_unique<pc::Machine>(pc::MachineConfig{
      std::move(clock), std::move(console), options.free_memory, options.calendar_epoch});
}

int VirtualPc::run_program() {
  return machine_->run(&sim::program_image);
}

}  // namespace testing_pc
