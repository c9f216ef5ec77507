// The command line of lavalamp-capture, read by a pure function: no output, no globals, so that
// every refusal can be checked, and fuzzed, on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/palette.h"

namespace host {

inline constexpr int default_capture_steps = sim::steps_per_cycle;
inline constexpr int max_capture_steps = 100'000;
inline constexpr std::int64_t max_capture_time = 2'147'483'647;  // the program's 32-bit clock

struct CaptureOptions {
  std::int16_t points = 0;
  std::int16_t bandwidth = 0;
  std::optional<std::int64_t> time;  // seconds since 1970; none: the present
  int steps = default_capture_steps;
  int every = 1;             // a GIF frame every this many steps
  std::string png_path;      // empty: no PNG; "-": standard output
  std::string gif_path;      // empty: no GIF; "-": standard output
  std::optional<int> scale;  // none: the screen as stored, 320 x 200
};

struct CaptureArguments {
  enum class Outcome { run, help, refused };
  Outcome outcome = Outcome::refused;
  CaptureOptions options;  // for run
  std::string refusal;     // for refused: one line, no line break
};

CaptureArguments parse_capture_arguments(int argc, const char* const* argv);

// The text --help prints.
std::string capture_usage();

}  // namespace host
