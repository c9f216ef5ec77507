// How the picture is drawn into a terminal: which way, asked of the terminal itself
// (terminal_replies.h), or as LAVALAMP_TERMINAL_GRAPHICS says.
//
//   cells    half-block cells in the DAC's colours, every cell re-coloured as the palette turns:
//            any terminal with colours.
//   palette  the same cells drawn once in the terminal's indexed colours 0 to 255, whose palette
//            is then kept as the DAC's (OSC 4): a turn of the palette is a few kilobytes, as on
//            the VGA. Where the terminal re-colours cells already drawn when its palette changes.
//   sixel    the picture's own pixels as a sixel image (sixel_picture.h), scaled by whole pixels,
//            sent again at each turn the terminal keeps up with. Where DA1 says sixel (4).
//   kitty    the picture's own pixels as one kitty graphics image (kitty_picture.h), scaled by
//            the terminal, each turn only what changed. Where the graphics query is answered OK.
#pragma once

#include <optional>
#include <string_view>

#include "host/terminal/terminal_replies.h"

namespace host {

enum class TerminalGraphics { cells, palette, sixel, kitty };

// The values LAVALAMP_TERMINAL_GRAPHICS takes, for the line that refuses another.
inline constexpr const char* terminal_graphics_values = "cells, palette, sixel, kitty";

struct TerminalGraphicsSetting {
  bool known = true;                       // false: a value not among terminal_graphics_values
  std::optional<TerminalGraphics> forced;  // none: the terminal is asked
};

// LAVALAMP_TERMINAL_GRAPHICS's value (null or empty when unset).
TerminalGraphicsSetting terminal_graphics_setting(const char* value);
TerminalGraphicsSetting terminal_graphics_from_environment();

// Where the run is: straight in a terminal, or in a multiplexer that stands between.
enum class Multiplexer { none, tmux, screen };
Multiplexer multiplexer_from_environment();

// The way to draw, from the terminal's answers. tmux answers no palette question but keeps a
// palette per pane and repaints its cells with it, in the colours its own terminal takes: the
// palette there costs a few kilobytes a turn where cells cost megabytes, and look the same.
// screen drops palette changes: cells. Straight in the terminal: kitty graphics where the query
// is answered OK; else sixel where DA1 says so and the cells' size in pixels is known
// (`cell_size_known`): kitty and screen print sixel as text.
TerminalGraphics choose_terminal_graphics(const TerminalReplies& replies, Multiplexer multiplexer,
                                          bool cell_size_known = false);

}  // namespace host
