// The command line of lavalamp-saver, read by a pure function, as xscreensaver's hacks take
// theirs: every option with one dash or two, a value as the next argument or after '=' (the
// switches -root and -fps take none).
//
// Where it draws: -window-id ID; else the window XSCREENSAVER_WINDOW names (xscreensaver sets it
// and passes --root as well, and its settings app previews with --root --window-id 0xHEX beside
// it); else -root, the root window; else a window of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// The lamp it shows when no answers are given (see the manual page for why these).
inline constexpr std::int16_t default_saver_points = 8;
inline constexpr std::int16_t default_saver_bandwidth = 16;

inline constexpr std::int64_t max_saver_time = 2'147'483'647;  // the program's 32-bit clock
inline constexpr int max_saver_cycle = 86'400;                 // a day

struct SaverOptions {
  std::int16_t points = default_saver_points;
  std::int16_t bandwidth = default_saver_bandwidth;
  std::optional<std::int64_t> time;  // the calendar second at the start; none: the present
  int cycle = 0;                     // seconds each lamp is shown; 0: one lamp for ever
  bool fps = false;                  // the rotation's rate on the picture

  enum class Target { own_window, root, window_id };
  Target target = Target::own_window;
  unsigned long window = 0;  // for window_id
  std::string display;       // -display NAME; empty: DISPLAY
};

struct SaverArguments {
  enum class Outcome { run, help, refused };
  Outcome outcome = Outcome::refused;
  SaverOptions options;  // for run
  std::string refusal;   // for refused: one line, no line break
};

// `saver_window`: XSCREENSAVER_WINDOW's value, or null when it is unset (empty counts as unset).
SaverArguments parse_saver_arguments(int argc, const char* const* argv, const char* saver_window);

// An X window id as hacks are given one: decimal, or hexadecimal after 0x; none for 0 or a value
// beyond X's 29 bits.
std::optional<unsigned long> parse_window_id(const char* text);

// The text -help prints.
std::string saver_usage();

}  // namespace host
