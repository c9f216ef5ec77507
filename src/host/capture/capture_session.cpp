#include "host/capture/capture_session.h"

#include <memory>

#include "host/front_end.h"
#include "host/run.h"
#include "sim/palette.h"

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

// A front end that wants every frame and keeps what the pictures need of them.
//
// Nothing paces itself on the retrace before the rotation, so the frames presented at retraces
// are, in order, the starts of the quarters of each step: retrace j begins quarter j % 4 of step
// j / 4. The key, given while the last quarter of the last step wanted runs, is found by the key
// test right after that step; with no step wanted, it waits before the first key test.
class Recorder final : public FrontEnd {
 public:
  Recorder(const CaptureRequest& request, CaptureResult& result)
      : request_(request), result_(result) {
    if (request_.record_palettes) result_.step_palettes.reserve(request_.steps);
  }

  bool enter_graphics() override { return true; }
  void leave_graphics(Handover why) override {
    if (why != Handover::text_mode || result_.screen_taken) return;
    result_.screen = last_;  // the switch back follows the key at once: the last picture
    result_.screen_taken = true;
  }
  void present(const pc::Frame& frame) override {
    keep_last(frame);
    if (frame.number < 0) return;  // not a retrace: the screen as the painting began or ended
    const std::int64_t retrace = retraces_++;
    if (request_.record_palettes && retrace % sim::retraces_per_step == 0 &&
        retrace / sim::retraces_per_step < request_.steps) {
      result_.step_palettes.push_back(frame.palette);
    }
  }
  pc::Nanos next_frame_due(pc::Nanos now) override { return now; }  // every frame
  void take_events(FrontEndEvents& events) override {
    if (key_given_) return;
    if (retraces_ == std::int64_t{sim::retraces_per_step} * request_.steps - 1 ||
        request_.steps == 0) {
      events.key(space_bar);
      key_given_ = true;
    }
  }
  void show_title(std::string_view) override {}

 private:
  // The frame kept whole, its pixels copied only when they changed: while the palette turns they
  // stay as painted, and copying all of them at every retrace would slow a long run markedly.
  void keep_last(const pc::Frame& frame) {
    if (frame.pixels_generation != last_.pixels_generation) {
      last_ = frame;
      return;
    }
    last_.mode = frame.mode;
    last_.number = frame.number;
    last_.palette = frame.palette;
    last_.overscan = frame.overscan;
  }

  const CaptureRequest& request_;
  CaptureResult& result_;
  pc::Frame last_;
  std::int64_t retraces_ = 0;
  bool key_given_ = false;
};

}  // namespace

CaptureSession::CaptureSession(const CaptureRequest& request)
    : request_(request), machine_(virtual_pc(request, console_)) {}

CaptureResult CaptureSession::run() {
  CaptureResult result;
  result.exit_status = host::run(machine_, [&](std::string&) -> std::unique_ptr<FrontEnd> {
    return std::make_unique<Recorder>(request_, result);
  });
  result.program_errors = console_->errors();
  return result;
}

}  // namespace host
