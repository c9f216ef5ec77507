#include "host/browser/page_keys.h"

#include <cstdint>
#include <utility>

namespace host {
namespace {

// The DOM's names of keyboard positions and the PC keys at them.
constexpr std::pair<std::string_view, pc::Key> keys[] = {
    {"Escape", pc::Key::escape},
    {"Digit1", pc::Key::digit_1},
    {"Digit2", pc::Key::digit_2},
    {"Digit3", pc::Key::digit_3},
    {"Digit4", pc::Key::digit_4},
    {"Digit5", pc::Key::digit_5},
    {"Digit6", pc::Key::digit_6},
    {"Digit7", pc::Key::digit_7},
    {"Digit8", pc::Key::digit_8},
    {"Digit9", pc::Key::digit_9},
    {"Digit0", pc::Key::digit_0},
    {"Minus", pc::Key::minus},
    {"Equal", pc::Key::equals},
    {"Backspace", pc::Key::backspace},
    {"Tab", pc::Key::tab},
    {"KeyQ", pc::Key::q},
    {"KeyW", pc::Key::w},
    {"KeyE", pc::Key::e},
    {"KeyR", pc::Key::r},
    {"KeyT", pc::Key::t},
    {"KeyY", pc::Key::y},
    {"KeyU", pc::Key::u},
    {"KeyI", pc::Key::i},
    {"KeyO", pc::Key::o},
    {"KeyP", pc::Key::p},
    {"BracketLeft", pc::Key::left_bracket},
    {"BracketRight", pc::Key::right_bracket},
    {"Enter", pc::Key::enter},
    {"KeyA", pc::Key::a},
    {"KeyS", pc::Key::s},
    {"KeyD", pc::Key::d},
    {"KeyF", pc::Key::f},
    {"KeyG", pc::Key::g},
    {"KeyH", pc::Key::h},
    {"KeyJ", pc::Key::j},
    {"KeyK", pc::Key::k},
    {"KeyL", pc::Key::l},
    {"Semicolon", pc::Key::semicolon},
    {"Quote", pc::Key::apostrophe},
    {"Backquote", pc::Key::grave},
    {"Backslash", pc::Key::backslash},
    {"KeyZ", pc::Key::z},
    {"KeyX", pc::Key::x},
    {"KeyC", pc::Key::c},
    {"KeyV", pc::Key::v},
    {"KeyB", pc::Key::b},
    {"KeyN", pc::Key::n},
    {"KeyM", pc::Key::m},
    {"Comma", pc::Key::comma},
    {"Period", pc::Key::period},
    {"Slash", pc::Key::slash},
    {"NumpadMultiply", pc::Key::keypad_multiply},
    {"Space", pc::Key::space},
    {"F1", pc::Key::f1},
    {"F2", pc::Key::f2},
    {"F3", pc::Key::f3},
    {"F4", pc::Key::f4},
    {"F5", pc::Key::f5},
    {"F6", pc::Key::f6},
    {"F7", pc::Key::f7},
    {"F8", pc::Key::f8},
    {"F9", pc::Key::f9},
    {"F10", pc::Key::f10},
    {"Numpad7", pc::Key::keypad_7},
    {"Numpad8", pc::Key::keypad_8},
    {"Numpad9", pc::Key::keypad_9},
    {"NumpadSubtract", pc::Key::keypad_minus},
    {"Numpad4", pc::Key::keypad_4},
    {"Numpad5", pc::Key::keypad_5},
    {"Numpad6", pc::Key::keypad_6},
    {"NumpadAdd", pc::Key::keypad_plus},
    {"Numpad1", pc::Key::keypad_1},
    {"Numpad2", pc::Key::keypad_2},
    {"Numpad3", pc::Key::keypad_3},
    {"Numpad0", pc::Key::keypad_0},
    {"NumpadDecimal", pc::Key::keypad_period},
    {"IntlBackslash", pc::Key::non_us_backslash},
    {"F11", pc::Key::f11},
    {"F12", pc::Key::f12},
    {"NumpadEnter", pc::Key::keypad_enter},
    {"NumpadDivide", pc::Key::keypad_divide},
    {"Home", pc::Key::home},
    {"ArrowUp", pc::Key::up},
    {"PageUp", pc::Key::page_up},
    {"ArrowLeft", pc::Key::left},
    {"ArrowRight", pc::Key::right},
    {"End", pc::Key::end},
    {"ArrowDown", pc::Key::down},
    {"PageDown", pc::Key::page_down},
    {"Insert", pc::Key::insert},
    {"Delete", pc::Key::del},
};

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
