#include "host/capture/run_progress.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "host/capture/gif_timing.h"

namespace host {
namespace {

constexpr int painted_rows = 199;
constexpr int painted_columns = 319;

// The field is painted row by row over a screen cleared to index 0, so the lowest row holding a
// pixel other than 0 is the one being painted. A row may be 0 throughout, so this is an estimate
// for the eye, never behind by more than such rows.
int rows_begun(const pc::VideoMemory& memory) {
  for (int y = painted_rows - 1; y >= 0; --y) {
    const auto row = static_cast<std::uint16_t>(y * pc::screen_width);
    for (int x = 0; x < painted_columns; ++x) {
      if (memory.load(static_cast<std::uint16_t>(row + x)) != 0) return y + 1;
    }
  }
  return 0;
}

}  // namespace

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
      const auto steps = std::min<std::int64_t>(retraces / frames_per_step, steps_);
      line_.show("lavalamp-capture: rotating the palette, step " + std::to_string(steps) + " of " +
                 std::to_string(steps_));
    } else if (machine_.video_mode() == pc::VideoMode::graphics_320x200) {
      painting_seen = true;
      line_.show("lavalamp-capture: painting the field, row " +
                 std::to_string(rows_begun(machine_.video_memory())) + " of " +
                 std::to_string(painted_rows));
    } else if (painting_seen) {
      break;  // back in text mode: the run is ending
    }
    tick.wait_for(lock, stop, std::chrono::milliseconds(100), [] { return false; });
  }
}

}  // namespace host
