// The terminal front end's output for the 10-point picture over one whole 128-step cycle of the
// palette, four frames a step (the quarter states between whole steps included): at 160 x 50
// cells, bytes written per picture cell on average and the time to build one frame, in half
// blocks and in the blanks of a terminal whose locale is not UTF-8; as a sixel image of 320 x 200
// scaled by 1, 2 and 3 and as the 4:3 terminals get, bytes per image and the time to encode one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/terminal/cell_renderer.h"
#include "host/terminal/sixel_picture.h"
#include "lamp_picture.h"
#include "pc/dac_colour.h"

namespace {

constexpr int terminal_columns = 160;
constexpr int terminal_rows = 50;
constexpr int cycle_steps = 128;

const bench::LampCycle& lamp() {
  static const bench::LampCycle cycle = bench::record_lamp(2024, 10, 8, cycle_steps);
  return cycle;
}

void BM_TerminalFrame(benchmark::State& state) {
  const auto depth = static_cast<host::ColourDepth>(state.range(0));
  const auto glyphs = static_cast<host::CellGlyphs>(state.range(1));
  const bench::LampCycle& cycle = lamp();
  const int frames = static_cast<int>(cycle.palettes.size());
  host::CellRenderer renderer(depth, glyphs);
  renderer.resize(terminal_columns, terminal_rows);
  pc::Frame frame;
  frame.mode = pc::VideoMode::graphics_320x200;
  frame.pixels = cycle.pixels;
  frame.pixels_generation = 1;  // the picture stands while the palette turns, as in the key loop
  // Widened as the DAC widens them, once, when the program writes them.
  std::vector<pc::Colours> colours;
  for (const pc::Palette& palette : cycle.palettes) colours.push_back(pc::widen(palette));
  frame.colours = colours[0];
  std::string out;
  renderer.render(frame, out);  // the first, whole picture is not part of the cycle
  const std::size_t first_frame_bytes = out.size();

  std::size_t bytes = 0;
  std::int64_t drawn = 0;
  for (auto _ : state) {
    frame.colours = colours[(drawn + 1) % frames];
    out.clear();
    renderer.render(frame, out);
    bytes += out.size();
    ++drawn;
    benchmark::DoNotOptimize(out.data());
  }
  const host::CellLayout& layout = renderer.layout();
  const double cells = double(layout.columns) * layout.rows;
  state.counters["bytes_per_cell"] = double(bytes) / (double(drawn) * cells);
  state.counters["bytes_per_frame"] = double(bytes) / double(drawn);
  state.counters["first_frame_bytes"] = double(first_frame_bytes);
  state.counters["cells"] = cells;
  state.SetLabel(
      std::string(depth == host::ColourDepth::truecolor ? "24-bit colour" : "256 colours") +
      (glyphs == host::CellGlyphs::blanks ? ", blanks" : ", half blocks"));
}

// Whole cycles only, so that the average is the cycle's.
BENCHMARK(BM_TerminalFrame)
    ->ArgsProduct({{static_cast<int>(host::ColourDepth::truecolor),
                    static_cast<int>(host::ColourDepth::cube256)},
                   {static_cast<int>(host::CellGlyphs::half_blocks),
                    static_cast<int>(host::CellGlyphs::blanks)}})
    ->Iterations(4 * 4 * cycle_steps)
    ->Unit(benchmark::kMicrosecond);

void BM_SixelImage(benchmark::State& state) {
  const bench::LampCycle& cycle = lamp();
  const int frames = static_cast<int>(cycle.palettes.size());
  pc::Frame frame;
  frame.mode = pc::VideoMode::graphics_320x200;
  frame.pixels = cycle.pixels;
  std::vector<pc::Colours> colours;
  for (const pc::Palette& palette : cycle.palettes) colours.push_back(pc::widen(palette));
  host::SixelLayout layout;
  layout.width_px = static_cast<int>(state.range(0));
  layout.height_px = static_cast<int>(state.range(1));
  std::string out;
  std::size_t bytes = 0;
  std::int64_t drawn = 0;
  for (auto _ : state) {
    frame.colours = colours[(4 * drawn) % frames];
    out.clear();
    host::encode_sixel(frame, layout, out);
    bytes += out.size();
    ++drawn;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_image"] = double(bytes) / double(drawn);
  state.SetLabel(std::to_string(layout.width_px) + " x " + std::to_string(layout.height_px));
}

// Each whole step of the cycle once: the average is the cycle's. The picture by 1, 2 and 3, and
// the 4:3 a terminal gets at 3 (960 x 720: xterm as a VT340 in a window of 1000 pixels or more).
BENCHMARK(BM_SixelImage)
    ->Args({320, 200})
    ->Args({640, 400})
    ->Args({960, 600})
    ->Args({960, 720})
    ->Iterations(cycle_steps)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
