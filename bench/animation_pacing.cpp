// The palette animation in real time: the real program image on an emulated PC with the host's
// clock and a scripted console that answers the two prompts. Over a window of seconds it reports
// the rotation steps a second (measured between the first and the last step completed in the
// window), the emulated frames between consecutive steps, and the CPU time of this whole process.
// With --load it first starts one busy loop per core, at normal priority, and ends them after.
//
// A step is seen complete when, at the start of a retrace, the DAC holds the ramp rotated by one
// more whole step than before.
//
// Usage: animation_pacing [--seconds N] [--points N] [--bandwidth N] [--load]
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lamp_picture.h"
#include "pc/crt_timing.h"
#include "pc/machine.h"
#include "sim/palette.h"
#include "sim/program.h"

namespace {

struct Options {
  double seconds = 20;
  int points = 10;
  int bandwidth = 8;
  bool load = false;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&] {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "animation_pacing: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--seconds") {
      o.seconds = std::atof(value());
    } else if (arg == "--points") {
      o.points = std::atoi(value());
    } else if (arg == "--bandwidth") {
      o.bandwidth = std::atoi(value());
    } else if (arg == "--load") {
      o.load = true;
    } else {
      std::fprintf(stderr,
                   "usage: animation_pacing [--seconds N] [--points N] [--bandwidth N] [--load]\n");
      std::exit(2);
    }
  }
  return o;
}

// One busy child process per core; ended by their ids when this goes out of scope.
class CpuLoad {
 public:
  explicit CpuLoad(bool on) {
    if (!on) return;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < cores; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) children_.push_back(pid);
    }
  }
  ~CpuLoad() {
    for (const pid_t pid : children_) kill(pid, SIGKILL);
    for (const pid_t pid : children_) waitpid(pid, nullptr, 0);
  }
  std::size_t size() const { return children_.size(); }

 private:
  std::vector<pid_t> children_;
};

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A step seen complete: the host time, the display's frame at that time, and the emulated frame
// whose retrace the program had just reached.
struct StepSeen {
  pc::Nanos time;
  std::int64_t display_frame;
  std::int64_t emulated_frame;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  CpuLoad load(options.load);

  const pc::Palette ramp = bench::palette_ramp();
  const std::string answers =
      std::to_string(options.points) + "\n" + std::to_string(options.bandwidth) + "\n";
  pc::Machine machine(pc::MachineConfig{nullptr, std::make_unique<pc::ScriptedConsole>(answers),
                                        512 * 1024, 1'700'000'000});

  std::vector<StepSeen> steps;
  steps.reserve(std::size_t(options.seconds * 30) + 64);
  std::atomic<bool> recording{false};
  std::atomic<int> steps_before{0};
  int last_rotation = 0;  // the ramp itself before the first step
  machine.set_retrace_listener([&](std::int64_t frame) {
    const pc::Palette palette = machine.dac().palette();
    // The next whole step is the likely one; the full search only when neither matches.
    const int next = (last_rotation + 1) % 128;
    int rotation = -1;
    if (bench::rotated_by(palette, ramp, next)) {
      rotation = next;
    } else if (!bench::rotated_by(palette, ramp, last_rotation)) {
      rotation = bench::whole_rotation(palette, ramp).value_or(-1);
    }
    if (rotation < 0 || rotation == last_rotation) return;
    last_rotation = rotation;
    const pc::Nanos now = machine.clock().now();
    if (recording.load(std::memory_order_acquire)) {
      if (steps.size() < steps.capacity())
        steps.push_back({now, pc::crt::retrace_index(now), frame});
    } else {
      steps_before.fetch_add(1, std::memory_order_release);
    }
  });

  int exit_code = -1;
  std::thread program([&] { exit_code = machine.run(&sim::program_image); });

  // The window opens once the animation runs (the field is painted and a step has completed).
  while (steps_before.load(std::memory_order_acquire) < 2)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const double cpu_start = cpu_seconds();
  const auto wall_start = std::chrono::steady_clock::now();
  recording.store(true, std::memory_order_release);
  std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
  recording.store(false, std::memory_order_release);
  const double cpu_end = cpu_seconds();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();

  machine.keyboard().press({'q', 0x10});
  program.join();

  if (steps.size() < 2) {
    std::fprintf(stderr, "animation_pacing: fewer than two steps seen\n");
    return 1;
  }
  const double span = double(steps.back().time - steps.front().time) * 1e-9;
  const double rate = double(steps.size() - 1) / span;
  const double nominal = pc::crt::frames_per_second / sim::retraces_per_step;
  std::int64_t max_display = 0, max_emulated = 0, min_display = 1 << 30;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    const std::int64_t d = steps[i].display_frame - steps[i - 1].display_frame;
    max_display = std::max(max_display, d);
    min_display = std::min(min_display, d);
    max_emulated = std::max(max_emulated, steps[i].emulated_frame - steps[i - 1].emulated_frame);
  }
  std::printf("points %d, bandwidth %d, %.1f s, %zu busy loops beside, exit code %d\n",
              options.points, options.bandwidth, wall, load.size(), exit_code);
  std::printf("steps_per_second %.4f\n", rate);
  std::printf("nominal_steps_per_second %.4f\n", nominal);
  std::printf("rate_error_percent %.4f\n", 100.0 * (rate - nominal) / nominal);
  std::printf("steps %zu\n", steps.size());
  std::printf("max_display_frames_per_step %lld\n", static_cast<long long>(max_display));
  std::printf("min_display_frames_per_step %lld\n", static_cast<long long>(min_display));
  std::printf("max_emulated_frames_per_step %lld\n", static_cast<long long>(max_emulated));
  std::printf("cpu_percent_of_one_core %.3f\n", 100.0 * (cpu_end - cpu_start) / wall);
  return exit_code == 0 ? 0 : 1;
}
