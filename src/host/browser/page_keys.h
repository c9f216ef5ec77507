// A key pressed on the page, as the DOM reports it, as a PC keystroke for the BIOS keyboard
// buffer. KeyboardEvent.code names the key's place on the keyboard, which gives the scan code;
// KeyboardEvent.key is what it types in the layout in use, which gives the character. A key
// without a character (arrows, function keys, Insert, Delete...) gives character 0 and its scan
// code, as the BIOS does.
//
// Plain C++, no browser in it, so that it is tested natively.
#pragma once

#include <optional>
#include <string_view>

#include "pc/pc_keys.h"

namespace host {

struct DomKeyPress {
  std::string_view code;  // "KeyA", "Digit1", "Numpad7", "ArrowUp", ...
  std::string_view key;   // "a", "A", "!", "Enter", "ArrowUp", "Dead", ...
  bool ctrl = false;
  bool alt = false;
};

// Nothing for a key the BIOS stores nothing for (Shift, Ctrl, Num Lock, a dead key).
std::optional<pc::Keystroke> keystroke_for(const DomKeyPress& press);

}  // namespace host
