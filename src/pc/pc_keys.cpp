#include "pc/pc_keys.h"

#include <array>

namespace pc {
namespace {

enum class Kind : std::uint8_t {
  typing,    // its character comes from the layout
  letter,    // the same, and Ctrl with it types a control character, Ctrl+A 01h to Ctrl+Z 1Ah
  control,   // a fixed control character, whatever the layout
  extended,  // no character: 0 and the scan code
  keypad,    // a digit or point with Num Lock on, an extended key with it off
};

struct KeyEntry {
  Key key;
  std::uint8_t scan_code;
  Kind kind;
  std::uint8_t character = 0;  // a control key's character; a letter key's capital
};

constexpr std::size_t key_count = static_cast<std::size_t>(Key::right) + 1;

// The scan codes a PC keyboard sends. The grey keys of the enhanced keyboard (the keypad's Enter
// and /, the arrows, Insert, Delete, Home, End, Page Up and Down) share their codes with the
// keypad's; keypad 5 types nothing with Num Lock off.
// clang-format off
constexpr std::array<KeyEntry, key_count> keys = {{
    {Key::escape, 0x01, Kind::control, 0x1B},        {Key::digit_1, 0x02, Kind::typing},
    {Key::digit_2, 0x03, Kind::typing},              {Key::digit_3, 0x04, Kind::typing},
    {Key::digit_4, 0x05, Kind::typing},              {Key::digit_5, 0x06, Kind::typing},
    {Key::digit_6, 0x07, Kind::typing},              {Key::digit_7, 0x08, Kind::typing},
    {Key::digit_8, 0x09, Kind::typing},              {Key::digit_9, 0x0A, Kind::typing},
    {Key::digit_0, 0x0B, Kind::typing},              {Key::minus, 0x0C, Kind::typing},
    {Key::equals, 0x0D, Kind::typing},               {Key::backspace, 0x0E, Kind::control, 0x08},
    {Key::tab, 0x0F, Kind::control, 0x09},           {Key::q, 0x10, Kind::letter, 'Q'},
    {Key::w, 0x11, Kind::letter, 'W'},               {Key::e, 0x12, Kind::letter, 'E'},
    {Key::r, 0x13, Kind::letter, 'R'},               {Key::t, 0x14, Kind::letter, 'T'},
    {Key::y, 0x15, Kind::letter, 'Y'},               {Key::u, 0x16, Kind::letter, 'U'},
    {Key::i, 0x17, Kind::letter, 'I'},               {Key::o, 0x18, Kind::letter, 'O'},
    {Key::p, 0x19, Kind::letter, 'P'},               {Key::left_bracket, 0x1A, Kind::typing},
    {Key::right_bracket, 0x1B, Kind::typing},        {Key::enter, 0x1C, Kind::control, '\r'},
    {Key::a, 0x1E, Kind::letter, 'A'},               {Key::s, 0x1F, Kind::letter, 'S'},
    {Key::d, 0x20, Kind::letter, 'D'},               {Key::f, 0x21, Kind::letter, 'F'},
    {Key::g, 0x22, Kind::letter, 'G'},               {Key::h, 0x23, Kind::letter, 'H'},
    {Key::j, 0x24, Kind::letter, 'J'},               {Key::k, 0x25, Kind::letter, 'K'},
    {Key::l, 0x26, Kind::letter, 'L'},               {Key::semicolon, 0x27, Kind::typing},
    {Key::apostrophe, 0x28, Kind::typing},           {Key::grave, 0x29, Kind::typing},
    {Key::backslash, 0x2B, Kind::typing},            {Key::z, 0x2C, Kind::letter, 'Z'},
    {Key::x, 0x2D, Kind::letter, 'X'},               {Key::c, 0x2E, Kind::letter, 'C'},
    {Key::v, 0x2F, Kind::letter, 'V'},               {Key::b, 0x30, Kind::letter, 'B'},
    {Key::n, 0x31, Kind::letter, 'N'},               {Key::m, 0x32, Kind::letter, 'M'},
    {Key::comma, 0x33, Kind::typing},                {Key::period, 0x34, Kind::typing},
    {Key::slash, 0x35, Kind::typing},                {Key::space, 0x39, Kind::typing},
    {Key::f1, 0x3B, Kind::extended},                 {Key::f2, 0x3C, Kind::extended},
    {Key::f3, 0x3D, Kind::extended},                 {Key::f4, 0x3E, Kind::extended},
    {Key::f5, 0x3F, Kind::extended},                 {Key::f6, 0x40, Kind::extended},
    {Key::f7, 0x41, Kind::extended},                 {Key::f8, 0x42, Kind::extended},
    {Key::f9, 0x43, Kind::extended},                 {Key::f10, 0x44, Kind::extended},
    {Key::f11, 0x85, Kind::extended},                {Key::f12, 0x86, Kind::extended},
    {Key::keypad_multiply, 0x37, Kind::typing},      {Key::keypad_minus, 0x4A, Kind::typing},
    {Key::keypad_plus, 0x4E, Kind::typing},          {Key::keypad_divide, 0x35, Kind::typing},
    {Key::keypad_enter, 0x1C, Kind::control, '\r'},  {Key::keypad_0, 0x52, Kind::keypad},
    {Key::keypad_1, 0x4F, Kind::keypad},             {Key::keypad_2, 0x50, Kind::keypad},
    {Key::keypad_3, 0x51, Kind::keypad},             {Key::keypad_4, 0x4B, Kind::keypad},
    {Key::keypad_5, 0x4C, Kind::typing},             {Key::keypad_6, 0x4D, Kind::keypad},
    {Key::keypad_7, 0x47, Kind::keypad},             {Key::keypad_8, 0x48, Kind::keypad},
    {Key::keypad_9, 0x49, Kind::keypad},             {Key::keypad_period, 0x53, Kind::keypad},
    {Key::non_us_backslash, 0x56, Kind::typing},     {Key::insert, 0x52, Kind::extended},
    {Key::del, 0x53, Kind::extended},                {Key::home, 0x47, Kind::extended},
    {Key::end, 0x4F, Kind::extended},                {Key::page_up, 0x49, Kind::extended},
    {Key::page_down, 0x51, Kind::extended},          {Key::up, 0x48, Kind::extended},
    {Key::down, 0x50, Kind::extended},               {Key::left, 0x4B, Kind::extended},
    {Key::right, 0x4D, Kind::extended},
}};
// clang-format on

constexpr bool in_enum_order() {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (static_cast<std::size_t>(keys[i].key) != i) return false;
  }
  return true;
}
static_assert(in_enum_order(), "the table is looked up by the key's value");

const KeyEntry& entry_for(Key key) {
  return keys[static_cast<std::size_t>(key)];
}

}  // namespace

std::uint8_t scan_code(Key key) {
  return entry_for(key).scan_code;
}

std::optional<Keystroke> keystroke_for(const KeyPress& press,
                                       std::optional<std::uint8_t> character) {
  const KeyEntry& entry = entry_for(press.key);
  switch (entry.kind) {
    case Kind::control:
      return Keystroke{entry.character, entry.scan_code};
    case Kind::extended:
      return Keystroke{0, entry.scan_code};
    case Kind::keypad:
      if (!press.num_lock) return Keystroke{0, entry.scan_code};
      break;
    case Kind::letter:
      if (press.ctrl && !press.alt)
        return Keystroke{static_cast<std::uint8_t>(entry.character - 'A' + 1), entry.scan_code};
      break;
    case Kind::typing:
      break;
  }
  if (!character) return std::nullopt;
  return Keystroke{*character, entry.scan_code};
}

std::vector<std::uint8_t> dos_characters(std::string_view utf8) {
  std::vector<std::uint8_t> characters;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i++]);
    if (c < 0x80) {
      characters.push_back(c);
      continue;
    }
    characters.push_back('?');
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
  }
  return characters;
}

}  // namespace pc
