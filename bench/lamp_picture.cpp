#include "lamp_picture.h"

#include "bench_pc.h"
#include "runtime/random.h"
#include "sim/palette.h"
#include "vga/vga.h"

namespace bench {

std::vector<sim::Blob> scattered_points(std::uint16_t seed, std::int16_t count) {
  VirtualMachine pc;
  std::vector<sim::Blob> blobs(count > 0 ? count : 0);
  pc::BusBinding binding(pc.machine());
  runtime::srand(seed);
  sim::scatter_blobs(blobs.data(), count);
  return blobs;
}

LampCycle record_lamp(std::uint16_t seed, std::int16_t count, std::int16_t bandwidth, int steps) {
  const std::vector<sim::Blob> blobs = scattered_points(seed, count);
  VirtualMachine pc;
  pc::Machine& machine = pc.machine();
  LampCycle cycle;
  pc::BusBinding binding(machine);
  vga::set_video_mode(vga::mode_graphics_320x200);
  sim::build_palette_ramp();
  sim::render_field(blobs.data(), count, bandwidth);
  machine.video_memory().copy_screen(cycle.pixels);
  // Each retrace shows the palette as the quarters before it left it.
  machine.set_retrace_listener(
      [&](std::int64_t) { cycle.palettes.push_back(machine.dac().palette()); });
  for (int step = 0; step < steps; ++step) sim::rotate_palette_once();
  machine.set_retrace_listener({});
  return cycle;
}

pc::Palette palette_ramp() {
  VirtualMachine pc;
  pc::BusBinding binding(pc.machine());
  sim::build_palette_ramp();
  return pc.machine().dac().palette();
}

bool rotated_by(const pc::Palette& palette, const pc::Palette& ramp, int k) {
  for (int i = 0; i < 256; ++i)
    if (!(palette[i] == ramp[(i - k + 256) % 256])) return false;
  return true;
}

std::optional<int> whole_rotation(const pc::Palette& palette, const pc::Palette& ramp) {
  for (int k = 0; k < 128; ++k)
    if (rotated_by(palette, ramp, k)) return k;
  return std::nullopt;
}

}  // namespace bench
