// Two emulated PCs in one process, each running the program on a thread of its own, as the
// capture tool's tests or any embedding may: each run has its own console streams, heap and
// random sequence, so each gives what it gives alone. ProgramRun under ThreadSanitizer, it checks
// that the two runs share no state of the runtime's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "pc/console_device.h"
#include "pc/machine.h"
#include "sim/program.h"

namespace {

constexpr const char* answers = "3\n8\n";
constexpr std::size_t free_memory = 32;  // the table of three points, rounded to paragraphs

// A scripted console whose run waits, the first time it asks what its output is, until the other
// run has asked too: both have started and written their title, and neither has written more.
class MeetingConsole final : public pc::ConsoleDevice {
 public:
  explicit MeetingConsole(std::latch& meeting) : meeting_(meeting) {}

  std::size_t read(char* buffer, std::size_t size) override { return script_.read(buffer, size); }
  std::size_t write(int handle, const char* bytes, std::size_t size) override {
    return script_.write(handle, bytes, size);
  }
  bool is_character_device(int handle) const override {
    if (!met_) {
      meeting_.arrive_and_wait();
      met_ = true;
    }
    return script_.is_character_device(handle);
  }

  const pc::ScriptedConsole& script() const { return script_; }

 private:
  std::latch& meeting_;
  mutable bool met_ = false;
  pc::ScriptedConsole script_{answers};
};

// One run's machine and what it gave.
struct ProgramRun {
  std::unique_ptr<pc::Machine> machine;
  const pc::ScriptedConsole* console = nullptr;
  int exit_code = -1;
  pc::ScreenPixels screen{};
};

pc::MachineConfig config_with(std::unique_ptr<pc::ConsoleDevice> console) {
  pc::MachineConfig config;
  config.clock = std::make_unique<pc::VirtualClock>();
  config.console = std::move(console);
  config.free_memory = free_memory;
  config.calendar_epoch = 1'700'000'000;  // the same second: the same points
  return config;
}

// TZ set for the test, and as it was afterwards. The runtime's time() goes through mktime, and
// glibc's mktime, with no TZ set, makes a new copy of the default zone's name at every call, under
// a lock of its own that ThreadSanitizer does not see; with TZ set, once it has been read, it
// only compares it. The zone also fixes the second the points are seeded from.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
  }
  ~TimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

void run_program(ProgramRun& run) {
  run.machine->keyboard().press({'q', 0x10});  // waiting before the first key test: no step
  run.exit_code = run.machine->run(&sim::program_image);
  run.machine->video_memory().copy_screen(run.screen);
}

TEST(TwoMachines, RunTheProgramSideBySideEachAsItRunsAlone) {
  const TimeZone zone("UTC0");
  auto alone_console = std::make_unique<pc::ScriptedConsole>(answers);
  ProgramRun alone;
  alone.console = alone_console.get();
  alone.machine = std::make_unique<pc::Machine>(config_with(std::move(alone_console)));
  run_program(alone);
  ASSERT_EQ(alone.exit_code, 0) << alone.console->errors();

  std::latch meeting(2);
  ProgramRun runs[2];
  for (ProgramRun& run : runs) {
    auto console = std::make_unique<MeetingConsole>(meeting);
    run.console = &console->script();
    run.machine = std::make_unique<pc::Machine>(config_with(std::move(console)));
  }
  {
    std::jthread first([&] { run_program(runs[0]); });
    std::jthread second([&] { run_program(runs[1]); });
  }

  for (const ProgramRun& run : runs) {
    EXPECT_EQ(run.exit_code, 0) << run.console->errors();
    EXPECT_EQ(run.console->output(), alone.console->output());
    EXPECT_EQ(run.console->errors(), "");
    EXPECT_TRUE(run.screen == alone.screen) << "the field differs from the one painted alone";
  }
}

}  // namespace
