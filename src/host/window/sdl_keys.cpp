#include "host/window/sdl_keys.h"

#include <SDL_scancode.h>

#include <utility>

namespace host {
namespace {

// Positions on the keyboard (SDL scancodes) and the PC keys at them.
constexpr std::pair<SDL_Scancode, pc::Key> keys[] = {
    {SDL_SCANCODE_ESCAPE, pc::Key::escape},
    {SDL_SCANCODE_1, pc::Key::digit_1},
    {SDL_SCANCODE_2, pc::Key::digit_2},
    {SDL_SCANCODE_3, pc::Key::digit_3},
    {SDL_SCANCODE_4, pc::Key::digit_4},
    {SDL_SCANCODE_5, pc::Key::digit_5},
    {SDL_SCANCODE_6, pc::Key::digit_6},
    {SDL_SCANCODE_7, pc::Key::digit_7},
    {SDL_SCANCODE_8, pc::Key::digit_8},
    {SDL_SCANCODE_9, pc::Key::digit_9},
    {SDL_SCANCODE_0, pc::Key::digit_0},
    {SDL_SCANCODE_MINUS, pc::Key::minus},
    {SDL_SCANCODE_EQUALS, pc::Key::equals},
    {SDL_SCANCODE_BACKSPACE, pc::Key::backspace},
    {SDL_SCANCODE_TAB, pc::Key::tab},
    {SDL_SCANCODE_Q, pc::Key::q},
    {SDL_SCANCODE_W, pc::Key::w},
    {SDL_SCANCODE_E, pc::Key::e},
    {SDL_SCANCODE_R, pc::Key::r},
    {SDL_SCANCODE_T, pc::Key::t},
    {SDL_SCANCODE_Y, pc::Key::y},
    {SDL_SCANCODE_U, pc::Key::u},
    {SDL_SCANCODE_I, pc::Key::i},
    {SDL_SCANCODE_O, pc::Key::o},
    {SDL_SCANCODE_P, pc::Key::p},
    {SDL_SCANCODE_LEFTBRACKET, pc::Key::left_bracket},
    {SDL_SCANCODE_RIGHTBRACKET, pc::Key::right_bracket},
    {SDL_SCANCODE_RETURN, pc::Key::enter},
    {SDL_SCANCODE_A, pc::Key::a},
    {SDL_SCANCODE_S, pc::Key::s},
    {SDL_SCANCODE_D, pc::Key::d},
    {SDL_SCANCODE_F, pc::Key::f},
    {SDL_SCANCODE_G, pc::Key::g},
    {SDL_SCANCODE_H, pc::Key::h},
    {SDL_SCANCODE_J, pc::Key::j},
    {SDL_SCANCODE_K, pc::Key::k},
    {SDL_SCANCODE_L, pc::Key::l},
    {SDL_SCANCODE_SEMICOLON, pc::Key::semicolon},
    {SDL_SCANCODE_APOSTROPHE, pc::Key::apostrophe},
    {SDL_SCANCODE_GRAVE, pc::Key::grave},
    {SDL_SCANCODE_BACKSLASH, pc::Key::backslash},
    {SDL_SCANCODE_Z, pc::Key::z},
    {SDL_SCANCODE_X, pc::Key::x},
    {SDL_SCANCODE_C, pc::Key::c},
    {SDL_SCANCODE_V, pc::Key::v},
    {SDL_SCANCODE_B, pc::Key::b},
    {SDL_SCANCODE_N, pc::Key::n},
    {SDL_SCANCODE_M, pc::Key::m},
    {SDL_SCANCODE_COMMA, pc::Key::comma},
    {SDL_SCANCODE_PERIOD, pc::Key::period},
    {SDL_SCANCODE_SLASH, pc::Key::slash},
    {SDL_SCANCODE_KP_MULTIPLY, pc::Key::keypad_multiply},
    {SDL_SCANCODE_SPACE, pc::Key::space},
    {SDL_SCANCODE_F1, pc::Key::f1},
    {SDL_SCANCODE_F2, pc::Key::f2},
    {SDL_SCANCODE_F3, pc::Key::f3},
    {SDL_SCANCODE_F4, pc::Key::f4},
    {SDL_SCANCODE_F5, pc::Key::f5},
    {SDL_SCANCODE_F6, pc::Key::f6},
    {SDL_SCANCODE_F7, pc::Key::f7},
    {SDL_SCANCODE_F8, pc::Key::f8},
    {SDL_SCANCODE_F9, pc::Key::f9},
    {SDL_SCANCODE_F10, pc::Key::f10},
    {SDL_SCANCODE_KP_7, pc::Key::keypad_7},
    {SDL_SCANCODE_KP_8, pc::Key::keypad_8},
    {SDL_SCANCODE_KP_9, pc::Key::keypad_9},
    {SDL_SCANCODE_KP_MINUS, pc::Key::keypad_minus},
    {SDL_SCANCODE_KP_4, pc::Key::keypad_4},
    {SDL_SCANCODE_KP_5, pc::Key::keypad_5},
    {SDL_SCANCODE_KP_6, pc::Key::keypad_6},
    {SDL_SCANCODE_KP_PLUS, pc::Key::keypad_plus},
    {SDL_SCANCODE_KP_1, pc::Key::keypad_1},
    {SDL_SCANCODE_KP_2, pc::Key::keypad_2},
    {SDL_SCANCODE_KP_3, pc::Key::keypad_3},
    {SDL_SCANCODE_KP_0, pc::Key::keypad_0},
    {SDL_SCANCODE_KP_PERIOD, pc::Key::keypad_period},
    {SDL_SCANCODE_NONUSBACKSLASH, pc::Key::non_us_backslash},
    {SDL_SCANCODE_F11, pc::Key::f11},
    {SDL_SCANCODE_F12, pc::Key::f12},
    {SDL_SCANCODE_KP_ENTER, pc::Key::keypad_enter},
    {SDL_SCANCODE_KP_DIVIDE, pc::Key::keypad_divide},
    {SDL_SCANCODE_HOME, pc::Key::home},
    {SDL_SCANCODE_UP, pc::Key::up},
    {SDL_SCANCODE_PAGEUP, pc::Key::page_up},
    {SDL_SCANCODE_LEFT, pc::Key::left},
    {SDL_SCANCODE_RIGHT, pc::Key::right},
    {SDL_SCANCODE_END, pc::Key::end},
    {SDL_SCANCODE_DOWN, pc::Key::down},
    {SDL_SCANCODE_PAGEDOWN, pc::Key::page_down},
    {SDL_SCANCODE_INSERT, pc::Key::insert},
    {SDL_SCANCODE_DELETE, pc::Key::del},
};

std::optional<pc::Key> pc_key(SDL_Scancode key) {
  for (const auto& [scancode, pc_key] : keys) {
    if (scancode == key) return pc_key;
  }
  return std::nullopt;
}

}  // namespace

std::optional<pc::Keystroke> SdlKeyTranslator::key_down(const SDL_Keysym& key) {
  text_scan_code_ = 0;
  const std::optional<pc::Key> pc_key = host::pc_key(key.scancode);
  if (!pc_key) return std::nullopt;  // Shift, Ctrl, Num Lock and the like: the BIOS stores nothing
  const pc::KeyPress press{*pc_key, (key.mod & KMOD_CTRL) != 0, (key.mod & KMOD_ALT) != 0,
                           (key.mod & KMOD_NUM) != 0};
  if (auto stroke = pc::keystroke_for(press, std::nullopt)) return stroke;
  text_scan_code_ = pc::scan_code(*pc_key);
  return std::nullopt;
}

std::vector<pc::Keystroke> SdlKeyTranslator::text_input(std::string_view utf8) {
  std::vector<pc::Keystroke> strokes;
  for (const std::uint8_t character : pc::dos_characters(utf8)) {
    strokes.push_back({character, text_scan_code_});
    text_scan_code_ = 0;  // text that follows (an input method, a paste) came from no one key
  }
  return strokes;
}

}  // namespace host
