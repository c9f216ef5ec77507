// Bytes typed into a raw terminal, as PC keystrokes: a character key gives its character, a key
// without one (arrows, function keys, Insert, Delete...) gives character 0 and its PC scan code.
#pragma once

#include <cstddef>
#include <vector>

#include "pc/pc_keys.h"

namespace host {

// Decodes one chunk read from the terminal. An escape sequence is expected whole within a chunk,
// as a terminal sends it; an ESC at the end of a chunk is the Esc key itself.
std::vector<pc::Keystroke> decode_terminal_keys(const char* bytes, std::size_t size);

// Where an escape sequence that the bytes end in the middle of begins: a lone ESC, a control
// sequence without its final byte, a string (OSC, APC, DCS) without its terminator. `size` when
// they end with none.
std::size_t unfinished_sequence_start(const char* bytes, std::size_t size);

}  // namespace host
