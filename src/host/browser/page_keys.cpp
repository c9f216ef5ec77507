#include "host/browser/page_keys.h"

#include <cstdint>
#include <utility>

namespace host {
namespace {

using pc::Key;

// The DOM's names of keyboard positions and the PC keys at them.
// clang-format off
constexpr std::pair<std::string_view, Key> keys[] = {
    {"Escape", Key::escape}, {"Digit1", Key::digit_1}, {"Digit2", Key::digit_2},
    {"Digit3", Key::digit_3}, {"Digit4", Key::digit_4}, {"Digit5", Key::digit_5},
    {"Digit6", Key::digit_6}, {"Digit7", Key::digit_7}, {"Digit8", Key::digit_8},
    {"Digit9", Key::digit_9}, {"Digit0", Key::digit_0}, {"Minus", Key::minus},
    {"Equal", Key::equals}, {"Backspace", Key::backspace}, {"Tab", Key::tab}, {"KeyQ", Key::q},
    {"KeyW", Key::w}, {"KeyE", Key::e}, {"KeyR", Key::r}, {"KeyT", Key::t}, {"KeyY", Key::y},
    {"KeyU", Key::u}, {"KeyI", Key::i}, {"KeyO", Key::o}, {"KeyP", Key::p},
    {"BracketLeft", Key::left_bracket}, {"BracketRight", Key::right_bracket}, {"Enter", Key::enter},
    {"KeyA", Key::a}, {"KeyS", Key::s}, {"KeyD", Key::d}, {"KeyF", Key::f}, {"KeyG", Key::g},
    {"KeyH", Key::h}, {"KeyJ", Key::j}, {"KeyK", Key::k}, {"KeyL", Key::l},
    {"Semicolon", Key::semicolon}, {"Quote", Key::apostrophe}, {"Backquote", Key::grave},
    {"Backslash", Key::backslash}, {"KeyZ", Key::z}, {"KeyX", Key::x}, {"KeyC", Key::c},
    {"KeyV", Key::v}, {"KeyB", Key::b}, {"KeyN", Key::n}, {"KeyM", Key::m}, {"Comma", Key::comma},
    {"Period", Key::period}, {"Slash", Key::slash}, {"NumpadMultiply", Key::keypad_multiply},
    {"Space", Key::space}, {"F1", Key::f1}, {"F2", Key::f2}, {"F3", Key::f3}, {"F4", Key::f4},
    {"F5", Key::f5}, {"F6", Key::f6}, {"F7", Key::f7}, {"F8", Key::f8}, {"F9", Key::f9},
    {"F10", Key::f10}, {"Numpad7", Key::keypad_7}, {"Numpad8", Key::keypad_8},
    {"Numpad9", Key::keypad_9}, {"NumpadSubtract", Key::keypad_minus}, {"Numpad4", Key::keypad_4},
    {"Numpad5", Key::keypad_5}, {"Numpad6", Key::keypad_6}, {"NumpadAdd", Key::keypad_plus},
    {"Numpad1", Key::keypad_1}, {"Numpad2", Key::keypad_2}, {"Numpad3", Key::keypad_3},
    {"Numpad0", Key::keypad_0}, {"NumpadDecimal", Key::keypad_period},
    {"IntlBackslash", Key::non_us_backslash}, {"F11", Key::f11}, {"F12", Key::f12},
    {"NumpadEnter", Key::keypad_enter}, {"NumpadDivide", Key::keypad_divide}, {"Home", Key::home},
    {"ArrowUp", Key::up}, {"PageUp", Key::page_up}, {"ArrowLeft", Key::left},
    {"ArrowRight", Key::right}, {"End", Key::end}, {"ArrowDown", Key::down},
    {"PageDown", Key::page_down}, {"Insert", Key::insert}, {"Delete", Key::del},
};
// clang-format on

std::optional<pc::Key> pc_key(std::string_view code) {
  for (const auto& [name, pc_key] : keys) {
    if (name == code) return pc_key;
  }
  return std::nullopt;
}

// The one character KeyboardEvent.key holds, as DOS knows it. Nothing when the key names no
// character ("Shift", "Dead", "Unidentified", "Enter").
std::optional<std::uint8_t> typed_character(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const std::vector<std::uint8_t> characters = pc::dos_characters(key);
  if (characters.size() != 1) return std::nullopt;
  const std::uint8_t c = characters.front();
  if (c < 0x20 || c == 0x7F) return std::nullopt;
  return c;
}

}  // namespace

std::optional<pc::Keystroke> keystroke_for(const DomKeyPress& press) {
  const std::optional<std::uint8_t> character = typed_character(press.key);
  const std::optional<pc::Key> key = pc_key(press.code);
  if (!key) {
    // A key this table does not place (another layout's extra key, an input method): its
    // character, from no known position.
    if (character && !press.ctrl) return pc::Keystroke{*character, 0};
    return std::nullopt;
  }
  // The DOM says nothing of Num Lock; a keypad key that types a character has it on.
  const pc::KeyPress pc_press{*key, press.ctrl, press.alt, character.has_value()};
  return pc::keystroke_for(pc_press, character);
}

}  // namespace host
