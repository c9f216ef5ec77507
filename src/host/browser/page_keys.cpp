#include "host/browser/page_keys.h"

#include <cstdint>

namespace host {
namespace {

enum class Kind : std::uint8_t {
  typing,    // its character comes from KeyboardEvent.key
  control,   // a fixed control character, whatever the layout
  extended,  // no character: 0 and the scan code
  keypad,    // a digit or point with Num Lock on (key is that character), extended with it off
};

struct KeyEntry {
  std::string_view code;
  std::uint8_t scan_code;
  Kind kind;
  std::uint8_t character = 0;  // for `control`
};

// The DOM's names of keyboard positions and the scan codes a PC keyboard sends for them.
constexpr KeyEntry keys[] = {
    {"Escape", 0x01, Kind::control, 0x1B},
    {"Digit1", 0x02, Kind::typing},
    {"Digit2", 0x03, Kind::typing},
    {"Digit3", 0x04, Kind::typing},
    {"Digit4", 0x05, Kind::typing},
    {"Digit5", 0x06, Kind::typing},
    {"Digit6", 0x07, Kind::typing},
    {"Digit7", 0x08, Kind::typing},
    {"Digit8", 0x09, Kind::typing},
    {"Digit9", 0x0A, Kind::typing},
    {"Digit0", 0x0B, Kind::typing},
    {"Minus", 0x0C, Kind::typing},
    {"Equal", 0x0D, Kind::typing},
    {"Backspace", 0x0E, Kind::control, 0x08},
    {"Tab", 0x0F, Kind::control, 0x09},
    {"KeyQ", 0x10, Kind::typing},
    {"KeyW", 0x11, Kind::typing},
    {"KeyE", 0x12, Kind::typing},
    {"KeyR", 0x13, Kind::typing},
    {"KeyT", 0x14, Kind::typing},
    {"KeyY", 0x15, Kind::typing},
    {"KeyU", 0x16, Kind::typing},
    {"KeyI", 0x17, Kind::typing},
    {"KeyO", 0x18, Kind::typing},
    {"KeyP", 0x19, Kind::typing},
    {"BracketLeft", 0x1A, Kind::typing},
    {"BracketRight", 0x1B, Kind::typing},
    {"Enter", 0x1C, Kind::control, '\r'},
    {"KeyA", 0x1E, Kind::typing},
    {"KeyS", 0x1F, Kind::typing},
    {"KeyD", 0x20, Kind::typing},
    {"KeyF", 0x21, Kind::typing},
    {"KeyG", 0x22, Kind::typing},
    {"KeyH", 0x23, Kind::typing},
    {"KeyJ", 0x24, Kind::typing},
    {"KeyK", 0x25, Kind::typing},
    {"KeyL", 0x26, Kind::typing},
    {"Semicolon", 0x27, Kind::typing},
    {"Quote", 0x28, Kind::typing},
    {"Backquote", 0x29, Kind::typing},
    {"Backslash", 0x2B, Kind::typing},
    {"KeyZ", 0x2C, Kind::typing},
    {"KeyX", 0x2D, Kind::typing},
    {"KeyC", 0x2E, Kind::typing},
    {"KeyV", 0x2F, Kind::typing},
    {"KeyB", 0x30, Kind::typing},
    {"KeyN", 0x31, Kind::typing},
    {"KeyM", 0x32, Kind::typing},
    {"Comma", 0x33, Kind::typing},
    {"Period", 0x34, Kind::typing},
    {"Slash", 0x35, Kind::typing},
    {"NumpadMultiply", 0x37, Kind::typing},
    {"Space", 0x39, Kind::typing},
    {"F1", 0x3B, Kind::extended},
    {"F2", 0x3C, Kind::extended},
    {"F3", 0x3D, Kind::extended},
    {"F4", 0x3E, Kind::extended},
    {"F5", 0x3F, Kind::extended},
    {"F6", 0x40, Kind::extended},
    {"F7", 0x41, Kind::extended},
    {"F8", 0x42, Kind::extended},
    {"F9", 0x43, Kind::extended},
    {"F10", 0x44, Kind::extended},
    {"Numpad7", 0x47, Kind::keypad},
    {"Numpad8", 0x48, Kind::keypad},
    {"Numpad9", 0x49, Kind::keypad},
    {"NumpadSubtract", 0x4A, Kind::typing},
    {"Numpad4", 0x4B, Kind::keypad},
    {"Numpad5", 0x4C, Kind::typing},
    {"Numpad6", 0x4D, Kind::keypad},
    {"NumpadAdd", 0x4E, Kind::typing},
    {"Numpad1", 0x4F, Kind::keypad},
    {"Numpad2", 0x50, Kind::keypad},
    {"Numpad3", 0x51, Kind::keypad},
    {"Numpad0", 0x52, Kind::keypad},
    {"NumpadDecimal", 0x53, Kind::keypad},
    {"IntlBackslash", 0x56, Kind::typing},
    {"F11", 0x85, Kind::extended},
    {"F12", 0x86, Kind::extended},
    // The grey keys of the enhanced keyboard share their codes with the keypad's.
    {"NumpadEnter", 0x1C, Kind::control, '\r'},
    {"NumpadDivide", 0x35, Kind::typing},
    {"Home", 0x47, Kind::extended},
    {"ArrowUp", 0x48, Kind::extended},
    {"PageUp", 0x49, Kind::extended},
    {"ArrowLeft", 0x4B, Kind::extended},
    {"ArrowRight", 0x4D, Kind::extended},
    {"End", 0x4F, Kind::extended},
    {"ArrowDown", 0x50, Kind::extended},
    {"PageDown", 0x51, Kind::extended},
    {"Insert", 0x52, Kind::extended},
    {"Delete", 0x53, Kind::extended},
};

const KeyEntry* find_key(std::string_view code) {
  for (const KeyEntry& entry : keys) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

// The one character KeyboardEvent.key holds, as DOS knows it: ASCII as it is, anything else '?'.
// Nothing when the key names no character ("Shift", "Dead", "Unidentified").
std::optional<std::uint8_t> typed_character(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto first = static_cast<unsigned char>(key[0]);
  if (first < 0x80) {
    if (key.size() != 1 || first < 0x20 || first == 0x7F) return std::nullopt;
    return first;
  }
  // One UTF-8 sequence, of whatever length: one character outside ASCII.
  std::size_t length = 1;
  while (length < key.size() && (static_cast<unsigned char>(key[length]) & 0xC0) == 0x80) ++length;
  if (length != key.size()) return std::nullopt;
  return static_cast<std::uint8_t>('?');
}

bool is_letter_key(std::string_view code) {
  return code.size() == 4 && code.substr(0, 3) == "Key";
}

}  // namespace

std::optional<pc::Keystroke> keystroke_for(const DomKeyPress& press) {
  const KeyEntry* entry = find_key(press.code);
  const std::optional<std::uint8_t> character = typed_character(press.key);
  if (!entry) {
    // A key this table does not place (another layout's extra key, an input method): its
    // character, from no known position.
    if (character && !press.ctrl) return pc::Keystroke{*character, 0};
    return std::nullopt;
  }
  switch (entry->kind) {
    case Kind::control:
      return pc::Keystroke{entry->character, entry->scan_code};
    case Kind::extended:
      return pc::Keystroke{0, entry->scan_code};
    case Kind::keypad:
      if (!character) return pc::Keystroke{0, entry->scan_code};  // Num Lock off
      break;
    case Kind::typing:
      // Ctrl with a letter types a control character, Ctrl+A 01h to Ctrl+Z 1Ah.
      if (press.ctrl && !press.alt && is_letter_key(press.code)) {
        return pc::Keystroke{static_cast<std::uint8_t>(press.code[3] - 'A' + 1), entry->scan_code};
      }
      break;
  }
  if (!character) return std::nullopt;
  return pc::Keystroke{*character, entry->scan_code};
}

}  // namespace host
