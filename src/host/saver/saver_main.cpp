// lavalamp-saver: the lava lamp as an xscreensaver hack. The very program on an emulated PC, its
// dialogue answered from the options by a scripted console, shown on the saver's window; with
// -cycle, a new lamp every so often, each seeded from the clock as it then reads.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/border.h"
#include "host/run.h"
#include "host/saver/saver_arguments.h"
#include "host/saver/saver_front_end.h"
#include "host/saver/saver_window.h"
#include "pc/console_device.h"
#include "pc/machine.h"

namespace {

// One lamp's PC: the answers typed for the dialogue, the clock the host's or the one -time set
// going when the saver started.
pc::MachineConfig lamp_pc(const host::SaverOptions& options, pc::ScriptedConsole*& console,
                          std::chrono::steady_clock::time_point started) {
  auto scripted = std::make_unique<pc::ScriptedConsole>(std::to_string(options.points) + "\n" +
                                                        std::to_string(options.bandwidth) + "\n");
  console = scripted.get();
  pc::MachineConfig config;
  config.console = std::move(scripted);
  if (options.time) {
    const auto running = std::chrono::steady_clock::now() - started;
    config.calendar_epoch =
        *options.time + std::chrono::duration_cast<std::chrono::seconds>(running).count();
  }
  return config;
}

}  // namespace

int main(int argc, char** argv) {
  const host::SaverArguments arguments =
      host::parse_saver_arguments(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
  if (arguments.outcome == host::SaverArguments::Outcome::help) {
    const std::string usage = host::saver_usage();
    return std::fputs(usage.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (arguments.outcome == host::SaverArguments::Outcome::refused) {
    std::fprintf(stderr, "%s\n", arguments.refusal.c_str());
    return 1;
  }
  const host::SaverOptions& options = arguments.options;
  const std::optional<host::Border> border = host::border_from_environment();
  if (!border) {
    std::fprintf(stderr, "lavalamp-saver: LAVALAMP_BORDER=%s is not a border it knows (%s)\n",
                 std::getenv("LAVALAMP_BORDER"), host::border_values);
    return 1;
  }

  std::string why;
  const std::unique_ptr<host::SaverWindow> window = host::SaverWindow::open(options, *border, why);
  if (!window) {
    std::fprintf(stderr, "lavalamp-saver: %s\n", why.c_str());
    return 1;
  }
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    pc::ScriptedConsole* console = nullptr;
    pc::Machine machine(lamp_pc(options, console, started));
    const int status = host::run(machine, [&](std::string&) -> std::unique_ptr<host::FrontEnd> {
      return std::make_unique<host::SaverFrontEnd>(*window, options.cycle, options.fps);
    });
    if (status != 0) {
      std::fputs(console->errors().c_str(), stderr);
      return status;
    }
    if (window->closed() || options.cycle == 0) return 0;
  }
}
