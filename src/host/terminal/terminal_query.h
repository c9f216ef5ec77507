// The questions asked of the terminal as the graphics screen is taken: whether it has a palette
// to set (OSC 4), kitty's graphics, its text area's and its cells' size in pixels, and DA1 last,
// which every terminal answers and whose attributes say whether it draws sixel. The answers are
// awaited a bounded time, ending with DA1's.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/terminal/terminal_graphics.h"
#include "host/terminal/terminal_replies.h"

namespace host {

// The questions for a terminal reached straight or through a multiplexer. A multiplexer would
// not pass kitty's question on (tmux makes it the pane's title instead): it is not asked there.
std::string terminal_questions(Multiplexer multiplexer);

// How long the answers are awaited at most: a terminal across a slow link answers well within.
inline constexpr int answer_wait_ms = 1000;

// Writes the questions with `write`, then reads the terminal's answers from `input_fd` (a
// terminal in non-canonical mode) until the DA1 reply or `wait_ms` after the questions, or
// until a signal that ends or stops the run is pending, which the run then serves at once.
// Bytes that were no answer (keys typed meanwhile) are appended to `keys`; answers that come
// later are no keys either: the key decoder drops them whole.
TerminalReplies ask_terminal(int input_fd, Multiplexer multiplexer,
                             const std::function<void(std::string_view)>& write, std::string& keys,
                             int wait_ms = answer_wait_ms);

}  // namespace host
