#include "host/window/sdl_keys.h"

#include <gtest/gtest.h>

#include "host/window/host_keys.h"

namespace {

SDL_Keysym key(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym k{};
  k.scancode = scancode;
  k.sym = sym;
  k.mod = mod;
  return k;
}

struct Stroke {
  int character;
  int scan_code;
};

struct KeyCase {
  const char* name;
  SDL_Keysym key;
  const char* text;  // the text event SDL sends after the key, if any
  std::vector<Stroke> strokes;
};

TEST(SdlKeys, KeysBecomeTheCharacterOrZeroAndThePcScanCode) {
  const KeyCase cases[] = {
      {"letter", key(SDL_SCANCODE_Q, SDLK_q), "q", {{'q', 0x10}}},
      {"shifted letter", key(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), "A", {{'A', 0x1E}}},
      {"other layout", key(SDL_SCANCODE_Y, SDLK_z), "z", {{'z', 0x15}}},  // German Z on US Y
      {"digit", key(SDL_SCANCODE_0, SDLK_0), "0", {{'0', 0x0B}}},
      {"space", key(SDL_SCANCODE_SPACE, SDLK_SPACE), " ", {{' ', 0x39}}},
      {"not ASCII", key(SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON), "\xc3\xb6", {{'?', 0x27}}},
      {"Esc", key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), nullptr, {{0x1B, 0x01}}},
      {"Enter", key(SDL_SCANCODE_RETURN, SDLK_RETURN), nullptr, {{'\r', 0x1C}}},
      {"Backspace", key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), nullptr, {{0x08, 0x0E}}},
      {"Tab", key(SDL_SCANCODE_TAB, SDLK_TAB), nullptr, {{0x09, 0x0F}}},
      {"Ctrl+C", key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), nullptr, {{0x03, 0x2E}}},
      {"Up", key(SDL_SCANCODE_UP, SDLK_UP), nullptr, {{0, 0x48}}},
      {"Delete", key(SDL_SCANCODE_DELETE, SDLK_DELETE), nullptr, {{0, 0x53}}},
      {"F1", key(SDL_SCANCODE_F1, SDLK_F1), nullptr, {{0, 0x3B}}},
      {"F10", key(SDL_SCANCODE_F10, SDLK_F10), nullptr, {{0, 0x44}}},
      {"F12", key(SDL_SCANCODE_F12, SDLK_F12), nullptr, {{0, 0x86}}},
      {"keypad 8, Num Lock off", key(SDL_SCANCODE_KP_8, SDLK_KP_8), nullptr, {{0, 0x48}}},
      {"keypad 8, Num Lock on", key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), "8", {{'8', 0x48}}},
      {"Shift alone", key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), nullptr, {}},
  };
  for (const KeyCase& c : cases) {
    host::SdlKeyTranslator translator;
    std::vector<pc::Keystroke> got;
    if (const auto stroke = translator.key_down(c.key)) got.push_back(*stroke);
    if (c.text) {
      for (const pc::Keystroke k : translator.text_input(c.text)) got.push_back(k);
    }
    ASSERT_EQ(got.size(), c.strokes.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].character, c.strokes[i].character) << c.name;
      EXPECT_EQ(got[i].scan_code, c.strokes[i].scan_code) << c.name;
    }
  }
}

TEST(SdlKeys, TextFromNoKeyCarriesNoScanCode) {
  host::SdlKeyTranslator translator;
  translator.key_down(key(SDL_SCANCODE_H, SDLK_h));
  const auto strokes = translator.text_input("hi");  // an input method's text after one key
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(strokes[0].scan_code, 0x23);
  EXPECT_EQ(strokes[1].character, 'i');
  EXPECT_EQ(strokes[1].scan_code, 0);
}

TEST(HostKeys, AltEnterF11AndCtrlF5AreTheWindowsOwnAndNothingElse) {
  using host::HostCommand;
  EXPECT_EQ(host::host_command_for(key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)),
            HostCommand::toggle_fullscreen);
  EXPECT_EQ(host::host_command_for(key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT)),
            HostCommand::toggle_fullscreen);
  EXPECT_EQ(host::host_command_for(key(SDL_SCANCODE_F11, SDLK_F11)),
            HostCommand::toggle_fullscreen);
  EXPECT_EQ(host::host_command_for(key(SDL_SCANCODE_RETURN, SDLK_RETURN)), std::nullopt);
  EXPECT_EQ(host::host_command_for(key(SDL_SCANCODE_F11, SDLK_F11, KMOD_LCTRL)), std::nullopt);
  EXPECT_EQ(host::host_command_for(key(SDL_SCANCODE_F10, SDLK_F10)), std::nullopt);
  EXPECT_EQ(host::host_command_for(key(SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL)),
            HostCommand::save_screenshot);
  EXPECT_EQ(host::host_command_for(key(SDL_SCANCODE_F5, SDLK_F5)), std::nullopt)
      << "F5 alone is the program's";
}

}  // namespace
