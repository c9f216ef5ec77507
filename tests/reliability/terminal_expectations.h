// What a run in a pseudo-terminal must leave behind, and the sequences to look for.
#pragma once

#include <string>
#include <string_view>

#include "child_process.h"
#include "drawn_cells.h"

namespace reliability {

inline constexpr std::string_view enter_alternate_screen = "\x1b[?1049h";
inline constexpr std::string_view leave_alternate_screen = "\x1b[?1049l";
inline constexpr std::string_view show_cursor = "\x1b[?25h";
inline constexpr std::string_view wrap_on = "\x1b[?7h";
inline constexpr std::string_view reset_colours = "\x1b[0m";
inline constexpr std::string_view clear_screen = "\x1b[2J";
inline constexpr std::string_view push_title = "\x1b[22;0t";
inline constexpr std::string_view pop_title = "\x1b[23;0t";
inline constexpr std::string_view set_title = "\x1b]2;";
inline constexpr std::string_view set_palette = "\x1b]4;";
inline constexpr std::string_view restore_palette = "\x1b]104;0;1;2;";
inline constexpr std::string_view upper_half_block = "\xe2\x96\x80";
inline constexpr std::string_view sixel_image_start = "\x1bP0;1;0q\"1;1;";
inline constexpr std::string_view farewell_start = "Lava lamp-ish attempt";
inline constexpr std::string_view kitty_command = "\x1b_G";
inline constexpr std::string_view kitty_delete = "\x1b_Ga=d,";

// What a stretch of output draws of the picture: where it holds a sixel image, the last one's size
// in pixels (its columns and rows of pixels from 1); else the cells it draws.
CellExtent drawn_picture(std::string_view output);

// Answers the dialogue; waits for the graphics screen.
void start_picture(TerminalChild& child, const char* points, const char* bandwidth = "9");

// The terminal as a shell gets it back: its modes as at the start and, when the graphics screen
// was entered, after the last entry the cursor shown, wrap on, colours reset, the normal screen
// back, the window's title popped, and
// a palette the picture set put back after its last change, a kitty graphics image it sent
// deleted after the last command that sent it pixels.
void expect_terminal_given_back(const TerminalChild& child);

// The output from the last `marker` on; empty when there is none.
std::string_view after_last(const TerminalChild& child, std::string_view marker);

// Types "q": the run ends with status 0 within 20 s and gives the terminal back.
void end_with_a_key(TerminalChild& child);

// Whether the terminal's modes are those of a picture being shown: keys one at a time, unechoed.
bool modes_are_raw(const termios& modes);

}  // namespace reliability
