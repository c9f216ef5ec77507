#include "pc/pc_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using pc::Key;

std::optional<pc::Keystroke> press(Key key, std::optional<std::uint8_t> character,
                                   bool ctrl = false, bool num_lock = true) {
  return pc::keystroke_for({key, ctrl, false, num_lock}, character);
}

TEST(PcKeys, EveryLetterWithCtrlTypesItsControlCharacter) {
  const Key letters[] = {Key::a, Key::b, Key::c, Key::d, Key::e, Key::f, Key::g, Key::h, Key::i,
                         Key::j, Key::k, Key::l, Key::m, Key::n, Key::o, Key::p, Key::q, Key::r,
                         Key::s, Key::t, Key::u, Key::v, Key::w, Key::x, Key::y, Key::z};
  for (std::size_t n = 0; n < std::size(letters); ++n) {
    const auto stroke = press(letters[n], 'x', true);
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->character, n + 1) << "Ctrl+" << char('A' + n);
    EXPECT_EQ(stroke->scan_code, pc::scan_code(letters[n]));
  }
  EXPECT_FALSE(press(Key::digit_1, std::nullopt, true)) << "Ctrl with a digit waits for its text";
}

TEST(PcKeys, KeysWithoutACharacterGiveZeroAndTheirScanCodeWhateverTheLayoutTypes) {
  struct Case {
    Key key;
    int scan_code;
  };
  const Case cases[] = {{Key::f1, 0x3B},  {Key::f10, 0x44},     {Key::f11, 0x85},
                        {Key::f12, 0x86}, {Key::up, 0x48},      {Key::left, 0x4B},
                        {Key::del, 0x53}, {Key::insert, 0x52},  {Key::home, 0x47},
                        {Key::end, 0x4F}, {Key::page_up, 0x49}, {Key::page_down, 0x51}};
  for (const Case& c : cases) {
    const auto stroke = press(c.key, 'x');
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->character, 0);
    EXPECT_EQ(stroke->scan_code, c.scan_code);
  }
}

TEST(PcKeys, TheKeypadTypesWithNumLockOnAndMovesWithItOff) {
  EXPECT_EQ(press(Key::keypad_8, '8')->character, '8');
  EXPECT_EQ(press(Key::keypad_8, '8')->scan_code, 0x48);
  EXPECT_EQ(press(Key::keypad_8, std::nullopt, false, false)->character, 0);
  EXPECT_EQ(press(Key::keypad_8, std::nullopt, false, false)->scan_code, pc::scan_code(Key::up));
  EXPECT_FALSE(press(Key::keypad_5, std::nullopt, false, false)) << "5 moves nothing";
  EXPECT_EQ(press(Key::keypad_enter, std::nullopt)->character, '\r');
}

TEST(PcKeys, TypedTextIsAsciiOrOneQuestionMarkACharacter) {
  EXPECT_EQ(pc::dos_characters("a\xc3\xb6!\xe2\x82\xac"),
            (std::vector<std::uint8_t>{'a', '?', '!', '?'}));
}

}  // namespace
