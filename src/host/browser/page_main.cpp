// The page's entry point: one run of the program on an emulated PC whose clock, console and
// display are the page's. The page calls it once, when the module has loaded, with the calendar
// second to power on at and whether the field is to be painted by the program's own loop alone
// (its link's field=faithful, as LAVALAMP_FIELD=faithful in a native run's environment).
#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "host/browser/page_bridge.h"
#include "host/browser/page_clock.h"
#include "host/browser/page_console.h"
#include "host/browser/page_front_end.h"
#include "host/run.h"
#include "pc/machine.h"

extern "C" EMSCRIPTEN_KEEPALIVE int lavalamp_run(double calendar_second, int faithful_field) {
  if (faithful_field != 0) setenv("LAVALAMP_FIELD", "faithful", 1);
  pc::MachineConfig config;
  config.clock = std::make_unique<host::PageClock>();
  auto console = std::make_unique<host::PageConsole>();
  const host::PageConsole& typed = *console;
  config.console = std::move(console);
  config.calendar_epoch = static_cast<std::int64_t>(calendar_second);
  auto machine = std::make_unique<pc::Machine>(std::move(config));
  const int status = host::run(*machine, [&](std::string&) -> std::unique_ptr<host::FrontEnd> {
    return std::make_unique<host::PageFrontEnd>(*machine, typed);
  });
  host::page::ended(status);
  return status;
}
