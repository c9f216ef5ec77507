#include "host/window/sdl_keys.h"

#include <SDL_scancode.h>

#include <utility>

namespace host {
namespace {

using pc::Key;

// Positions on the keyboard (SDL scancodes) and the PC keys at them.
// clang-format off
constexpr std::pair<SDL_Scancode, Key> keys[] = {
    {SDL_SCANCODE_ESCAPE, Key::escape}, {SDL_SCANCODE_1, Key::digit_1},
    {SDL_SCANCODE_2, Key::digit_2}, {SDL_SCANCODE_3, Key::digit_3}, {SDL_SCANCODE_4, Key::digit_4},
    {SDL_SCANCODE_5, Key::digit_5}, {SDL_SCANCODE_6, Key::digit_6}, {SDL_SCANCODE_7, Key::digit_7},
    {SDL_SCANCODE_8, Key::digit_8}, {SDL_SCANCODE_9, Key::digit_9}, {SDL_SCANCODE_0, Key::digit_0},
    {SDL_SCANCODE_MINUS, Key::minus}, {SDL_SCANCODE_EQUALS, Key::equals},
    {SDL_SCANCODE_BACKSPACE, Key::backspace}, {SDL_SCANCODE_TAB, Key::tab},
    {SDL_SCANCODE_Q, Key::q}, {SDL_SCANCODE_W, Key::w}, {SDL_SCANCODE_E, Key::e},
    {SDL_SCANCODE_R, Key::r}, {SDL_SCANCODE_T, Key::t}, {SDL_SCANCODE_Y, Key::y},
    {SDL_SCANCODE_U, Key::u}, {SDL_SCANCODE_I, Key::i}, {SDL_SCANCODE_O, Key::o},
    {SDL_SCANCODE_P, Key::p}, {SDL_SCANCODE_LEFTBRACKET, Key::left_bracket},
    {SDL_SCANCODE_RIGHTBRACKET, Key::right_bracket}, {SDL_SCANCODE_RETURN, Key::enter},
    {SDL_SCANCODE_A, Key::a}, {SDL_SCANCODE_S, Key::s}, {SDL_SCANCODE_D, Key::d},
    {SDL_SCANCODE_F, Key::f}, {SDL_SCANCODE_G, Key::g}, {SDL_SCANCODE_H, Key::h},
    {SDL_SCANCODE_J, Key::j}, {SDL_SCANCODE_K, Key::k}, {SDL_SCANCODE_L, Key::l},
    {SDL_SCANCODE_SEMICOLON, Key::semicolon}, {SDL_SCANCODE_APOSTROPHE, Key::apostrophe},
    {SDL_SCANCODE_GRAVE, Key::grave}, {SDL_SCANCODE_BACKSLASH, Key::backslash},
    {SDL_SCANCODE_Z, Key::z}, {SDL_SCANCODE_X, Key::x}, {SDL_SCANCODE_C, Key::c},
    {SDL_SCANCODE_V, Key::v}, {SDL_SCANCODE_B, Key::b}, {SDL_SCANCODE_N, Key::n},
    {SDL_SCANCODE_M, Key::m}, {SDL_SCANCODE_COMMA, Key::comma}, {SDL_SCANCODE_PERIOD, Key::period},
    {SDL_SCANCODE_SLASH, Key::slash}, {SDL_SCANCODE_KP_MULTIPLY, Key::keypad_multiply},
    {SDL_SCANCODE_SPACE, Key::space}, {SDL_SCANCODE_F1, Key::f1}, {SDL_SCANCODE_F2, Key::f2},
    {SDL_SCANCODE_F3, Key::f3}, {SDL_SCANCODE_F4, Key::f4}, {SDL_SCANCODE_F5, Key::f5},
    {SDL_SCANCODE_F6, Key::f6}, {SDL_SCANCODE_F7, Key::f7}, {SDL_SCANCODE_F8, Key::f8},
    {SDL_SCANCODE_F9, Key::f9}, {SDL_SCANCODE_F10, Key::f10}, {SDL_SCANCODE_KP_7, Key::keypad_7},
    {SDL_SCANCODE_KP_8, Key::keypad_8}, {SDL_SCANCODE_KP_9, Key::keypad_9},
    {SDL_SCANCODE_KP_MINUS, Key::keypad_minus}, {SDL_SCANCODE_KP_4, Key::keypad_4},
    {SDL_SCANCODE_KP_5, Key::keypad_5}, {SDL_SCANCODE_KP_6, Key::keypad_6},
    {SDL_SCANCODE_KP_PLUS, Key::keypad_plus}, {SDL_SCANCODE_KP_1, Key::keypad_1},
    {SDL_SCANCODE_KP_2, Key::keypad_2}, {SDL_SCANCODE_KP_3, Key::keypad_3},
    {SDL_SCANCODE_KP_0, Key::keypad_0}, {SDL_SCANCODE_KP_PERIOD, Key::keypad_period},
    {SDL_SCANCODE_NONUSBACKSLASH, Key::non_us_backslash}, {SDL_SCANCODE_F11, Key::f11},
    {SDL_SCANCODE_F12, Key::f12}, {SDL_SCANCODE_KP_ENTER, Key::keypad_enter},
    {SDL_SCANCODE_KP_DIVIDE, Key::keypad_divide}, {SDL_SCANCODE_HOME, Key::home},
    {SDL_SCANCODE_UP, Key::up}, {SDL_SCANCODE_PAGEUP, Key::page_up}, {SDL_SCANCODE_LEFT, Key::left},
    {SDL_SCANCODE_RIGHT, Key::right}, {SDL_SCANCODE_END, Key::end}, {SDL_SCANCODE_DOWN, Key::down},
    {SDL_SCANCODE_PAGEDOWN, Key::page_down}, {SDL_SCANCODE_INSERT, Key::insert},
    {SDL_SCANCODE_DELETE, Key::del},
};
// clang-format on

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
