// Keys pressed in the Wayland window as the PC's keystrokes: by their place on a real keyboard,
// by what they type on a virtual one; and the window's own combinations.
#include "host/wayland/wayland_keys.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace host {
namespace {

WaylandKeyPress real(std::uint32_t code, xkb_keysym_t symbol, bool ctrl = false) {
  WaylandKeyPress press;
  press.code = code;
  press.symbol = symbol;
  press.character = xkb_keysym_to_utf32(symbol);
  press.ctrl = ctrl;
  press.num_lock = true;
  return press;
}

// A virtual keyboard's key: its code means nothing (wtype numbers keys from 1, Esc's code).
WaylandKeyPress virtual_key(xkb_keysym_t symbol) {
  WaylandKeyPress press = real(1, symbol);
  press.positional = false;
  press.num_lock = false;
  return press;
}

TEST(WaylandKeys, GiveTheKeystrokesOfThePcKeyboard) {
  struct Case {
    const char* name;
    WaylandKeyPress press;
    int character;
    int scan_code;
  };
  const Case cases[] = {
      {"a", real(KEY_A, XKB_KEY_a), 'a', 0x1E},
      {"A", real(KEY_A, XKB_KEY_A), 'A', 0x1E},
      {"Esc", real(KEY_ESC, XKB_KEY_Escape), 0x1B, 0x01},
      {"Enter", real(KEY_ENTER, XKB_KEY_Return), '\r', 0x1C},
      {"up", real(KEY_UP, XKB_KEY_Up), 0, 0x48},
      {"keypad 7", real(KEY_KP7, XKB_KEY_KP_7), '7', 0x47},
      {"F12", real(KEY_F12, XKB_KEY_F12), 0, 0x86},
      {"z on a German keyboard, where US has y", real(KEY_Y, XKB_KEY_z), 'z', 0x15},
      {"Ctrl+C", real(KEY_C, XKB_KEY_c, true), 0x03, 0x2E},
      {"é", real(KEY_2, XKB_KEY_eacute), '?', 0x03},
      {"a virtual x", virtual_key(XKB_KEY_x), 'x', 0x2D},
      {"a virtual ?", virtual_key(XKB_KEY_question), '?', 0x35},
      {"a virtual Esc", virtual_key(XKB_KEY_Escape), 0x1B, 0x01},
      {"a virtual F1", virtual_key(XKB_KEY_F1), 0, 0x3B},
  };
  for (const Case& c : cases) {
    const auto stroke = keystroke_for(c.press);
    ASSERT_TRUE(stroke) << c.name;
    EXPECT_EQ(stroke->character, c.character) << c.name;
    EXPECT_EQ(stroke->scan_code, c.scan_code) << c.name;
  }
}

TEST(WaylandKeys, ModifiersAloneTypeNothing) {
  EXPECT_FALSE(keystroke_for(real(KEY_LEFTSHIFT, XKB_KEY_Shift_L)));
  EXPECT_FALSE(keystroke_for(real(KEY_LEFTCTRL, XKB_KEY_Control_L)));
  EXPECT_FALSE(keystroke_for(real(KEY_NUMLOCK, XKB_KEY_Num_Lock)));
  EXPECT_FALSE(keystroke_for(virtual_key(XKB_KEY_Shift_L)));
}

TEST(WaylandKeys, TheWindowKeepsItsOwnCombinations) {
  WaylandKeyPress alt_enter = real(KEY_ENTER, XKB_KEY_Return);
  alt_enter.alt = true;
  WaylandKeyPress ctrl_alt_enter = alt_enter;
  ctrl_alt_enter.ctrl = true;
  WaylandKeyPress logo_f11 = real(KEY_F11, XKB_KEY_F11);
  logo_f11.logo = true;
  EXPECT_EQ(window_command_for(alt_enter), WaylandCommand::toggle_fullscreen);
  EXPECT_EQ(window_command_for(real(KEY_F11, XKB_KEY_F11)), WaylandCommand::toggle_fullscreen);
  EXPECT_EQ(window_command_for(virtual_key(XKB_KEY_F11)), WaylandCommand::toggle_fullscreen);
  EXPECT_EQ(window_command_for(real(KEY_F5, XKB_KEY_F5, true)), WaylandCommand::save_screenshot);
  EXPECT_FALSE(window_command_for(real(KEY_F5, XKB_KEY_F5)));
  EXPECT_FALSE(window_command_for(ctrl_alt_enter));
  EXPECT_FALSE(window_command_for(logo_f11));
  EXPECT_FALSE(window_command_for(real(KEY_ENTER, XKB_KEY_Return)));
}

}  // namespace
}  // namespace host
