#include "host/capture/capture_session.h"

#include <memory>

#include "sim/palette.h"
#include "sim/program.h"

namespace host {
namespace {

constexpr pc::Keystroke space_bar{' ', 0x39};

pc::MachineConfig virtual_pc(const CaptureRequest& request, pc::ScriptedConsole*& console) {
  const std::string answers =
      std::to_string(request.points) + "\n" + std::to_string(request.bandwidth) + "\n";
  auto scripted = std::make_unique<pc::ScriptedConsole>(answers);
  console = scripted.get();
  pc::MachineConfig config;
  config.clock = std::make_unique<pc::VirtualClock>();
  config.console = std::move(scripted);
  config.calendar_epoch = request.time;
  return config;
}

}  // namespace

CaptureSession::CaptureSession(const CaptureRequest& request)
    : request_(request), machine_(virtual_pc(request, console_)) {
  machine_.set_display(this);
  machine_.set_retrace_listener([this](std::int64_t) { retrace_began(); });
  if (request_.record_palettes) result_.step_palettes.reserve(request_.steps);
}

CaptureResult CaptureSession::run() {
  // With no step to run, the key is there before the rotation's first key test.
  if (request_.steps == 0) machine_.keyboard().press(space_bar);
  result_.exit_status = machine_.run(&sim::program_image);
  result_.program_errors = console_->errors();
  return std::move(result_);
}

// Nothing paces itself on the retrace before the rotation, so retrace j is the start of quarter
// j % 4 of step j / 4. The key pressed during the last quarter of the last step wanted is found
// by the key test right after that step.
void CaptureSession::retrace_began() {
  const std::int64_t retrace = retraces_++;
  const std::int64_t step = retrace / sim::retraces_per_step;
  if (request_.record_palettes && retrace % sim::retraces_per_step == 0 && step < request_.steps) {
    machine_.latest_frame(scratch_);
    result_.step_palettes.push_back(scratch_.palette);
  }
  if (retrace == std::int64_t{sim::retraces_per_step} * request_.steps - 1) {
    machine_.keyboard().press(space_bar);
  }
}

// The switch back to text mode follows the key at once: video memory and the DAC still hold the
// last picture.
void CaptureSession::video_mode_changed(pc::VideoMode mode) {
  if (mode != pc::VideoMode::text_80x25 || result_.screen_taken) return;
  machine_.latest_frame(result_.screen);
  result_.screen.mode = pc::VideoMode::graphics_320x200;
  result_.screen_taken = true;
}

}  // namespace host
