#include "host/window/sdl_keys.h"

#include <SDL_scancode.h>

namespace host {
namespace {

enum class Kind : std::uint8_t {
  typing,    // its character comes as text
  control,   // a fixed control character, whatever the layout
  extended,  // no character: 0 and the scan code
  keypad,    // a digit or point with Num Lock on, an extended key with it off
};

struct KeyEntry {
  SDL_Scancode key;
  std::uint8_t scan_code;
  Kind kind;
  std::uint8_t character = 0;  // for `control`
};

// Positions on the keyboard (SDL scancodes) and the scan codes a PC keyboard sends for them.
constexpr KeyEntry keys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, Kind::control, 0x1B},
    {SDL_SCANCODE_1, 0x02, Kind::typing},
    {SDL_SCANCODE_2, 0x03, Kind::typing},
    {SDL_SCANCODE_3, 0x04, Kind::typing},
    {SDL_SCANCODE_4, 0x05, Kind::typing},
    {SDL_SCANCODE_5, 0x06, Kind::typing},
    {SDL_SCANCODE_6, 0x07, Kind::typing},
    {SDL_SCANCODE_7, 0x08, Kind::typing},
    {SDL_SCANCODE_8, 0x09, Kind::typing},
    {SDL_SCANCODE_9, 0x0A, Kind::typing},
    {SDL_SCANCODE_0, 0x0B, Kind::typing},
    {SDL_SCANCODE_MINUS, 0x0C, Kind::typing},
    {SDL_SCANCODE_EQUALS, 0x0D, Kind::typing},
    {SDL_SCANCODE_BACKSPACE, 0x0E, Kind::control, 0x08},
    {SDL_SCANCODE_TAB, 0x0F, Kind::control, 0x09},
    {SDL_SCANCODE_Q, 0x10, Kind::typing},
    {SDL_SCANCODE_W, 0x11, Kind::typing},
    {SDL_SCANCODE_E, 0x12, Kind::typing},
    {SDL_SCANCODE_R, 0x13, Kind::typing},
    {SDL_SCANCODE_T, 0x14, Kind::typing},
    {SDL_SCANCODE_Y, 0x15, Kind::typing},
    {SDL_SCANCODE_U, 0x16, Kind::typing},
    {SDL_SCANCODE_I, 0x17, Kind::typing},
    {SDL_SCANCODE_O, 0x18, Kind::typing},
    {SDL_SCANCODE_P, 0x19, Kind::typing},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, Kind::typing},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, Kind::typing},
    {SDL_SCANCODE_RETURN, 0x1C, Kind::control, '\r'},
    {SDL_SCANCODE_A, 0x1E, Kind::typing},
    {SDL_SCANCODE_S, 0x1F, Kind::typing},
    {SDL_SCANCODE_D, 0x20, Kind::typing},
    {SDL_SCANCODE_F, 0x21, Kind::typing},
    {SDL_SCANCODE_G, 0x22, Kind::typing},
    {SDL_SCANCODE_H, 0x23, Kind::typing},
    {SDL_SCANCODE_J, 0x24, Kind::typing},
    {SDL_SCANCODE_K, 0x25, Kind::typing},
    {SDL_SCANCODE_L, 0x26, Kind::typing},
    {SDL_SCANCODE_SEMICOLON, 0x27, Kind::typing},
    {SDL_SCANCODE_APOSTROPHE, 0x28, Kind::typing},
    {SDL_SCANCODE_GRAVE, 0x29, Kind::typing},
    {SDL_SCANCODE_BACKSLASH, 0x2B, Kind::typing},
    {SDL_SCANCODE_Z, 0x2C, Kind::typing},
    {SDL_SCANCODE_X, 0x2D, Kind::typing},
    {SDL_SCANCODE_C, 0x2E, Kind::typing},
    {SDL_SCANCODE_V, 0x2F, Kind::typing},
    {SDL_SCANCODE_B, 0x30, Kind::typing},
    {SDL_SCANCODE_N, 0x31, Kind::typing},
    {SDL_SCANCODE_M, 0x32, Kind::typing},
    {SDL_SCANCODE_COMMA, 0x33, Kind::typing},
    {SDL_SCANCODE_PERIOD, 0x34, Kind::typing},
    {SDL_SCANCODE_SLASH, 0x35, Kind::typing},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, Kind::typing},
    {SDL_SCANCODE_SPACE, 0x39, Kind::typing},
    {SDL_SCANCODE_F1, 0x3B, Kind::extended},
    {SDL_SCANCODE_F2, 0x3C, Kind::extended},
    {SDL_SCANCODE_F3, 0x3D, Kind::extended},
    {SDL_SCANCODE_F4, 0x3E, Kind::extended},
    {SDL_SCANCODE_F5, 0x3F, Kind::extended},
    {SDL_SCANCODE_F6, 0x40, Kind::extended},
    {SDL_SCANCODE_F7, 0x41, Kind::extended},
    {SDL_SCANCODE_F8, 0x42, Kind::extended},
    {SDL_SCANCODE_F9, 0x43, Kind::extended},
    {SDL_SCANCODE_F10, 0x44, Kind::extended},
    {SDL_SCANCODE_KP_7, 0x47, Kind::keypad},
    {SDL_SCANCODE_KP_8, 0x48, Kind::keypad},
    {SDL_SCANCODE_KP_9, 0x49, Kind::keypad},
    {SDL_SCANCODE_KP_MINUS, 0x4A, Kind::typing},
    {SDL_SCANCODE_KP_4, 0x4B, Kind::keypad},
    {SDL_SCANCODE_KP_5, 0x4C, Kind::typing},
    {SDL_SCANCODE_KP_6, 0x4D, Kind::keypad},
    {SDL_SCANCODE_KP_PLUS, 0x4E, Kind::typing},
    {SDL_SCANCODE_KP_1, 0x4F, Kind::keypad},
    {SDL_SCANCODE_KP_2, 0x50, Kind::keypad},
    {SDL_SCANCODE_KP_3, 0x51, Kind::keypad},
    {SDL_SCANCODE_KP_0, 0x52, Kind::keypad},
    {SDL_SCANCODE_KP_PERIOD, 0x53, Kind::keypad},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, Kind::typing},
    {SDL_SCANCODE_F11, 0x85, Kind::extended},
    {SDL_SCANCODE_F12, 0x86, Kind::extended},
    // The grey keys of the enhanced keyboard share their codes with the keypad's.
    {SDL_SCANCODE_KP_ENTER, 0x1C, Kind::control, '\r'},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, Kind::typing},
    {SDL_SCANCODE_HOME, 0x47, Kind::extended},
    {SDL_SCANCODE_UP, 0x48, Kind::extended},
    {SDL_SCANCODE_PAGEUP, 0x49, Kind::extended},
    {SDL_SCANCODE_LEFT, 0x4B, Kind::extended},
    {SDL_SCANCODE_RIGHT, 0x4D, Kind::extended},
    {SDL_SCANCODE_END, 0x4F, Kind::extended},
    {SDL_SCANCODE_DOWN, 0x50, Kind::extended},
    {SDL_SCANCODE_PAGEDOWN, 0x51, Kind::extended},
    {SDL_SCANCODE_INSERT, 0x52, Kind::extended},
    {SDL_SCANCODE_DELETE, 0x53, Kind::extended},
};

const KeyEntry* find_key(SDL_Scancode key) {
  for (const KeyEntry& entry : keys) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

bool is_letter(SDL_Scancode key) {
  return key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z;
}

}  // namespace

std::optional<pc::Keystroke> SdlKeyTranslator::key_down(const SDL_Keysym& key) {
  text_scan_code_ = 0;
  const KeyEntry* entry = find_key(key.scancode);
  if (!entry) return std::nullopt;  // Shift, Ctrl, Num Lock and the like: the BIOS stores nothing
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool alt = (key.mod & KMOD_ALT) != 0;
  switch (entry->kind) {
    case Kind::control:
      return pc::Keystroke{entry->character, entry->scan_code};
    case Kind::extended:
      return pc::Keystroke{0, entry->scan_code};
    case Kind::keypad:
      if ((key.mod & KMOD_NUM) == 0) return pc::Keystroke{0, entry->scan_code};
      break;
    case Kind::typing:
      // Ctrl with a letter types a control character, for which no text event comes.
      if (ctrl && !alt && is_letter(key.scancode)) {
        const auto letter = static_cast<std::uint8_t>(key.scancode - SDL_SCANCODE_A + 1);
        return pc::Keystroke{letter, entry->scan_code};
      }
      break;
  }
  text_scan_code_ = entry->scan_code;
  return std::nullopt;
}

std::vector<pc::Keystroke> SdlKeyTranslator::text_input(std::string_view utf8) {
  std::vector<pc::Keystroke> strokes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      strokes.push_back({c, text_scan_code_});
      ++i;
    } else {
      strokes.push_back({'?', text_scan_code_});
      ++i;
      while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    }
    text_scan_code_ = 0;  // text that follows (an input method, a paste) came from no one key
  }
  return strokes;
}

}  // namespace host
