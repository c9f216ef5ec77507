#include "host/capture/run_progress.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "host/painting_progress.h"
#include "sim/blob_field.h"
#include "sim/palette.h"

namespace host {

RunProgress::RunProgress(pc::Machine& machine, int steps)
    : machine_(machine), steps_(steps), sampler_([this](std::stop_token stop) { sample(stop); }) {}

RunProgress::~RunProgress() {
  sampler_.request_stop();
  sampler_.join();
  line_.clear();
}

void RunProgress::sample(std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any tick;
  bool painting_seen = false;
  std::unique_lock lock(mutex);
  while (!stop.stop_requested()) {
    const std::int64_t retraces = machine_.retraces_seen();
    if (retraces > 0) {
      const auto steps = std::min<std::int64_t>(retraces / sim::retraces_per_step, steps_);
      line_.show("lavalamp-capture: rotating the palette, step " + std::to_string(steps) + " of " +
                 std::to_string(steps_));
    } else if (machine_.video_mode() == pc::VideoMode::graphics_320x200) {
      painting_seen = true;
      line_.show("lavalamp-capture: painting the field, row " +
                 std::to_string(field_rows_begun(machine_.video_memory())) + " of " +
                 std::to_string(sim::field_rows));
    } else if (painting_seen) {
      break;  // back in text mode: the run is ending
    }
    tick.wait_for(lock, stop, std::chrono::milliseconds(100), [] { return false; });
  }
}

}  // namespace host
