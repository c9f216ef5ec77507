// The program's field and palette ramp as the build with its extended precision in software
// paints them, on an emulated PC, written raw to standard output for a test to compare. Built
// natively against lavalamp_program_soft, and as WebAssembly for node:
//
//   lavalamp_soft_pictures field SEED POINTS BANDWIDTH   the 64,000 bytes of video memory after
//                                                         srand(SEED), scatter_blobs, render_field
//   lavalamp_soft_pictures ramp                           the DAC's 256 entries after
//                                                         build_palette_ramp, 3 bytes each
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/bus_binding.h"
#include "pc/console_device.h"
#include "pc/machine.h"
#include "runtime/math.h"
#include "runtime/random.h"
#include "sim/blob_field.h"
#include "sim/palette.h"

#if defined(LAVALAMP_X87_EXTENDED)
#error "this tool is the software build's; link it with lavalamp_program_soft"
#endif

namespace {

pc::Machine make_machine() {
  return pc::Machine(pc::MachineConfig{std::make_unique<pc::VirtualClock>(),
                                       std::make_unique<pc::ScriptedConsole>(), 64 * 1024,
                                       1'700'000'000});
}

// Flushed here: WebAssembly builds do not flush standard output when main returns.
int write_out(const std::vector<unsigned char>& bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

int write_field(long seed, long points, long bandwidth) {
  if (seed < 0 || seed > 0xFFFF || points < 1 || points > sim::max_blob_count || bandwidth == 0 ||
      bandwidth < -32768 || bandwidth > 32767)
    return 2;
  pc::Machine machine = make_machine();
  const auto count = static_cast<std::int16_t>(points);
  std::vector<sim::Blob> blobs(count);
  {
    pc::BusBinding binding(machine);
    runtime::srand(static_cast<std::uint16_t>(seed));
    sim::scatter_blobs(blobs.data(), count);
    sim::render_field(blobs.data(), count, static_cast<std::int16_t>(bandwidth));
  }
  std::vector<unsigned char> screen(320 * 200);
  for (std::size_t i = 0; i < screen.size(); ++i)
    screen[i] = machine.video_memory().load(static_cast<std::uint16_t>(i));
  return write_out(screen);
}

int write_ramp() {
  pc::Machine machine = make_machine();
  {
    pc::BusBinding binding(machine);
    sim::build_palette_ramp();
  }
  const pc::Palette palette = machine.dac().palette();
  std::vector<unsigned char> bytes;
  for (const auto& entry : palette) {
    bytes.push_back(entry.red);
    bytes.push_back(entry.green);
    bytes.push_back(entry.blue);
  }
  return write_out(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "field") == 0)
    return write_field(std::strtol(argv[2], nullptr, 10), std::strtol(argv[3], nullptr, 10),
                       std::strtol(argv[4], nullptr, 10));
  if (argc == 2 && std::strcmp(argv[1], "ramp") == 0) return write_ramp();
  std::fputs("usage: lavalamp_soft_pictures field SEED POINTS BANDWIDTH | ramp\n", stderr);
  return 2;
}
