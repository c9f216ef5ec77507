#include "host/wayland/wayland_keys.h"

#include <linux/input-event-codes.h>

#include <utility>

#include "pc/pc_keys.h"

namespace host {
namespace {

using pc::Key;

// The grey keys of the enhanced keyboard, which evdev numbers apart from the keypad's, and F11
// and F12, whose keystrokes carry codes of the enhanced BIOS's own.
constexpr std::pair<std::uint32_t, Key> codes_apart[] = {
    {KEY_F11, Key::f11},
    {KEY_F12, Key::f12},
    {KEY_KPENTER, Key::keypad_enter},
    {KEY_KPSLASH, Key::keypad_divide},
    {KEY_HOME, Key::home},
    {KEY_UP, Key::up},
    {KEY_PAGEUP, Key::page_up},
    {KEY_LEFT, Key::left},
    {KEY_RIGHT, Key::right},
    {KEY_END, Key::end},
    {KEY_DOWN, Key::down},
    {KEY_PAGEDOWN, Key::page_down},
    {KEY_INSERT, Key::insert},
    {KEY_DELETE, Key::del},
};

// The rest of evdev's codes, from Esc (1) to the key beside the left Shift (86), are the PC
// keyboard's own scan codes; of the keys sharing one, the keypad's comes first in pc::Key.
std::optional<Key> key_at(std::uint32_t code) {
  for (const auto& [apart, key] : codes_apart) {
    if (apart == code) return key;
  }
  if (code == 0 || code > KEY_102ND) return std::nullopt;
  for (int k = 0; k <= static_cast<int>(Key::right); ++k) {
    const Key key = static_cast<Key>(k);
    if (pc::scan_code(key) == code) return key;
  }
  return std::nullopt;
}

// Keys whose meaning is no character, by the symbol a virtual keyboard gives them.
constexpr std::pair<xkb_keysym_t, Key> symbol_keys[] = {
    {XKB_KEY_Escape, Key::escape},
    {XKB_KEY_Return, Key::enter},
    {XKB_KEY_BackSpace, Key::backspace},
    {XKB_KEY_Tab, Key::tab},
    {XKB_KEY_ISO_Left_Tab, Key::tab},
    {XKB_KEY_KP_Enter, Key::keypad_enter},
    {XKB_KEY_F1, Key::f1},
    {XKB_KEY_F2, Key::f2},
    {XKB_KEY_F3, Key::f3},
    {XKB_KEY_F4, Key::f4},
    {XKB_KEY_F5, Key::f5},
    {XKB_KEY_F6, Key::f6},
    {XKB_KEY_F7, Key::f7},
    {XKB_KEY_F8, Key::f8},
    {XKB_KEY_F9, Key::f9},
    {XKB_KEY_F10, Key::f10},
    {XKB_KEY_F11, Key::f11},
    {XKB_KEY_F12, Key::f12},
    {XKB_KEY_Home, Key::home},
    {XKB_KEY_End, Key::end},
    {XKB_KEY_Prior, Key::page_up},
    {XKB_KEY_Next, Key::page_down},
    {XKB_KEY_Up, Key::up},
    {XKB_KEY_Down, Key::down},
    {XKB_KEY_Left, Key::left},
    {XKB_KEY_Right, Key::right},
    {XKB_KEY_Insert, Key::insert},
    {XKB_KEY_Delete, Key::del},
    {XKB_KEY_KP_Multiply, Key::keypad_multiply},
    {XKB_KEY_KP_Subtract, Key::keypad_minus},
    {XKB_KEY_KP_Add, Key::keypad_plus},
    {XKB_KEY_KP_Divide, Key::keypad_divide},
    {XKB_KEY_KP_0, Key::keypad_0},
    {XKB_KEY_KP_Insert, Key::keypad_0},
    {XKB_KEY_KP_1, Key::keypad_1},
    {XKB_KEY_KP_End, Key::keypad_1},
    {XKB_KEY_KP_2, Key::keypad_2},
    {XKB_KEY_KP_Down, Key::keypad_2},
    {XKB_KEY_KP_3, Key::keypad_3},
    {XKB_KEY_KP_Next, Key::keypad_3},
    {XKB_KEY_KP_4, Key::keypad_4},
    {XKB_KEY_KP_Left, Key::keypad_4},
    {XKB_KEY_KP_5, Key::keypad_5},
    {XKB_KEY_KP_Begin, Key::keypad_5},
    {XKB_KEY_KP_6, Key::keypad_6},
    {XKB_KEY_KP_Right, Key::keypad_6},
    {XKB_KEY_KP_7, Key::keypad_7},
    {XKB_KEY_KP_Home, Key::keypad_7},
    {XKB_KEY_KP_8, Key::keypad_8},
    {XKB_KEY_KP_Up, Key::keypad_8},
    {XKB_KEY_KP_9, Key::keypad_9},
    {XKB_KEY_KP_Prior, Key::keypad_9},
    {XKB_KEY_KP_Decimal, Key::keypad_period},
    {XKB_KEY_KP_Delete, Key::keypad_period},
};

// Where a US keyboard has each printable ASCII character, unshifted or shifted.
constexpr std::pair<const char*, Key> us_places[] = {
    {"1!", Key::digit_1},
    {"2@", Key::digit_2},
    {"3#", Key::digit_3},
    {"4$", Key::digit_4},
    {"5%", Key::digit_5},
    {"6^", Key::digit_6},
    {"7&", Key::digit_7},
    {"8*", Key::digit_8},
    {"9(", Key::digit_9},
    {"0)", Key::digit_0},
    {"-_", Key::minus},
    {"=+", Key::equals},
    {"qQ", Key::q},
    {"wW", Key::w},
    {"eE", Key::e},
    {"rR", Key::r},
    {"tT", Key::t},
    {"yY", Key::y},
    {"uU", Key::u},
    {"iI", Key::i},
    {"oO", Key::o},
    {"pP", Key::p},
    {"[{", Key::left_bracket},
    {"]}", Key::right_bracket},
    {"aA", Key::a},
    {"sS", Key::s},
    {"dD", Key::d},
    {"fF", Key::f},
    {"gG", Key::g},
    {"hH", Key::h},
    {"jJ", Key::j},
    {"kK", Key::k},
    {"lL", Key::l},
    {";:", Key::semicolon},
    {"'\"", Key::apostrophe},
    {"`~", Key::grave},
    {"\\|", Key::backslash},
    {"zZ", Key::z},
    {"xX", Key::x},
    {"cC", Key::c},
    {"vV", Key::v},
    {"bB", Key::b},
    {"nN", Key::n},
    {"mM", Key::m},
    {",<", Key::comma},
    {".>", Key::period},
    {"/?", Key::slash},
    {"  ", Key::space},
};

std::optional<Key> key_for_symbol(xkb_keysym_t symbol, std::uint32_t character) {
  for (const auto& [known, key] : symbol_keys) {
    if (known == symbol) return key;
  }
  if (character == 0) return std::nullopt;
  for (const auto& [characters, key] : us_places) {
    if (characters[0] == static_cast<char>(character) ||
        characters[1] == static_cast<char>(character)) {
      if (character < 0x80) return key;
    }
  }
  // A character no US key types (é, ß...): the character is what counts, typed as on the space
  // bar's row.
  return Key::space;
}

bool is_keypad_digit(xkb_keysym_t symbol) {
  return (symbol >= XKB_KEY_KP_0 && symbol <= XKB_KEY_KP_9) || symbol == XKB_KEY_KP_Decimal;
}

}  // namespace

std::optional<WaylandCommand> window_command_for(const WaylandKeyPress& press) {
  const bool enter = press.symbol == XKB_KEY_Return || press.symbol == XKB_KEY_KP_Enter;
  if (enter && press.alt && !press.ctrl && !press.logo) return WaylandCommand::toggle_fullscreen;
  if (press.symbol == XKB_KEY_F11 && !press.alt && !press.ctrl && !press.logo)
    return WaylandCommand::toggle_fullscreen;
  if (press.symbol == XKB_KEY_F5 && press.ctrl && !press.alt && !press.logo)
    return WaylandCommand::save_screenshot;
  return std::nullopt;
}

std::optional<pc::Keystroke> keystroke_for(const WaylandKeyPress& press) {
  const std::optional<Key> key =
      press.positional ? key_at(press.code) : key_for_symbol(press.symbol, press.character);
  if (!key) return std::nullopt;
  const bool num_lock = press.positional ? press.num_lock : is_keypad_digit(press.symbol);
  const pc::KeyPress pc_press{*key, press.ctrl, press.alt, num_lock};
  std::optional<std::uint8_t> character;
  if (press.character != 0) {
    character =
        press.character < 0x80 ? static_cast<std::uint8_t>(press.character) : std::uint8_t{'?'};
  }
  if (auto stroke = pc::keystroke_for(pc_press, character)) return stroke;
  return std::nullopt;
}

}  // namespace host
