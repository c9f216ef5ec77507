// The keys of a PC's enhanced keyboard and what its BIOS stores for each: a character and a
// scan code. A key that types a character takes it from the layout in use (a front end knows
// it), with the key's scan code; a key without one (arrows, function keys, Insert, Delete...)
// gives character 0 and its scan code. Front ends name the key pressed, and this says the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/keyboard_buffer.h"

namespace pc {

// Places on the keyboard, by what a US layout prints on them.
// clang-format off
enum class Key : std::uint8_t {
  escape, digit_1, digit_2, digit_3, digit_4, digit_5, digit_6, digit_7, digit_8, digit_9,
  digit_0, minus, equals, backspace, tab, q, w, e, r, t, y, u, i, o, p, left_bracket,
  right_bracket, enter, a, s, d, f, g, h, j, k, l, semicolon, apostrophe, grave, backslash, z, x,
  c, v, b, n, m, comma, period, slash, space, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  keypad_multiply, keypad_minus, keypad_plus, keypad_divide, keypad_enter, keypad_0, keypad_1,
  keypad_2, keypad_3, keypad_4, keypad_5, keypad_6, keypad_7, keypad_8, keypad_9, keypad_period,
  non_us_backslash, insert, del, home, end, page_up, page_down, up, down, left, right,
};
// clang-format on

struct KeyPress {
  Key key = Key::escape;
  bool ctrl = false;
  bool alt = false;
  bool num_lock = true;
};

// The scan code the keyboard sends for a key.
std::uint8_t scan_code(Key key);

// The keystroke a key press gives. `character` is what the layout in use types with it, if
// anything (ASCII, or '?' for a character DOS would not know); a key whose keystroke is fixed
// (Esc, Enter, Backspace, Tab, the keys without a character, Ctrl with a letter) ignores it.
// Nothing when the key types a character and none came: the front end's text follows.
std::optional<Keystroke> keystroke_for(const KeyPress& press,
                                       std::optional<std::uint8_t> character);

// Typed text as the characters DOS reads: ASCII as it is, one '?' for each character outside it.
std::vector<std::uint8_t> dos_characters(std::string_view utf8);

}  // namespace pc
