// SDL's key events as PC keystrokes for the BIOS keyboard buffer. A key that types a character
// gives that character with its PC scan code; a key without one (arrows, function keys, Insert,
// Delete...) gives character 0 and its scan code, as the BIOS does.
//
// SDL reports a press first as a key event and then, for keys that type something, as text in
// the keyboard layout in use. Characters are taken from the text, so that Shift, AltGr and the
// layout count; the key event that came just before lends them its scan code.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/pc_keys.h"

namespace host {

class SdlKeyTranslator {
 public:
  // A key press (or its auto-repeat): the keystroke it gives at once, if any. A key that types
  // a character gives none here; its text follows.
  std::optional<pc::Keystroke> key_down(const SDL_Keysym& key);
  // Text typed: one keystroke per character; a character outside ASCII becomes '?', as DOS would
  // not know its code page anyway.
  std::vector<pc::Keystroke> text_input(std::string_view utf8);

 private:
  std::uint8_t text_scan_code_ = 0;  // of the key whose text is expected next
};

}  // namespace host
