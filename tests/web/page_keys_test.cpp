#include "host/browser/page_keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct KeyCase {
  const char* name;
  host::DomKeyPress press;
  std::optional<pc::Keystroke> stroke;
};

pc::Keystroke stroke(int character, int scan_code) {
  return {static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan_code)};
}

TEST(PageKeys, DomKeysBecomeTheCharacterOrZeroAndThePcScanCode) {
  const KeyCase cases[] = {
      {"letter", {"KeyQ", "q"}, stroke('q', 0x10)},
      {"shifted letter", {"KeyA", "A"}, stroke('A', 0x1E)},
      {"other layout", {"KeyY", "z"}, stroke('z', 0x15)},  // German Z on the US Y
      {"shifted digit", {"Digit1", "!"}, stroke('!', 0x02)},
      {"space", {"Space", " "}, stroke(' ', 0x39)},
      {"not ASCII", {"Semicolon", "\xc3\xb6"}, stroke('?', 0x27)},
      {"Esc", {"Escape", "Escape"}, stroke(0x1B, 0x01)},
      {"Enter", {"Enter", "Enter"}, stroke('\r', 0x1C)},
      {"keypad Enter", {"NumpadEnter", "Enter"}, stroke('\r', 0x1C)},
      {"Backspace", {"Backspace", "Backspace"}, stroke(0x08, 0x0E)},
      {"Tab", {"Tab", "Tab"}, stroke(0x09, 0x0F)},
      {"Ctrl+C", {"KeyC", "c", true}, stroke(0x03, 0x2E)},
      {"Ctrl+Z", {"KeyZ", "z", true}, stroke(0x1A, 0x2C)},
      {"AltGr letter", {"KeyQ", "@", true, true}, stroke('@', 0x10)},
      {"Up", {"ArrowUp", "ArrowUp"}, stroke(0, 0x48)},
      {"Delete", {"Delete", "Delete"}, stroke(0, 0x53)},
      {"F1", {"F1", "F1"}, stroke(0, 0x3B)},
      {"F12", {"F12", "F12"}, stroke(0, 0x86)},
      {"keypad 8, Num Lock off", {"Numpad8", "ArrowUp"}, stroke(0, 0x48)},
      {"keypad 8, Num Lock on", {"Numpad8", "8"}, stroke('8', 0x48)},
      {"keypad 5", {"Numpad5", "5"}, stroke('5', 0x4C)},
      {"unplaced key", {"IntlRo", "\\"}, stroke('\\', 0)},
      {"Shift alone", {"ShiftLeft", "Shift"}, std::nullopt},
      {"dead key", {"BracketLeft", "Dead"}, std::nullopt},
      {"unidentified", {"", "Unidentified"}, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    const std::optional<pc::Keystroke> got = host::keystroke_for(c.press);
    ASSERT_EQ(got.has_value(), c.stroke.has_value()) << c.name;
    if (!got) continue;
    EXPECT_EQ(got->character, c.stroke->character) << c.name;
    EXPECT_EQ(got->scan_code, c.stroke->scan_code) << c.name;
  }
}

}  // namespace
