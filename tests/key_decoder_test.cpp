// Bytes typed into a raw terminal as the keystrokes a PC keyboard gives for the same keys.
#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

struct Stroke {
  int character, scan_code;
};

struct DecodeCase {
  const char* name;
  std::string_view bytes;
  std::vector<Stroke> strokes;
};

TEST(TerminalKeyDecoder, TerminalBytesBecomeTheCharacterOrZeroAndThePcScanCode) {
  const DecodeCase cases[] = {
      {"letters, from no known key", "ab", {{'a', 0}, {'b', 0}}},
      {"Esc alone", "\x1b", {{0x1B, 0x01}}},
      {"Enter, as CR or LF", "\r\n", {{'\r', 0x1C}, {'\r', 0x1C}}},
      {"Backspace", "\x7f", {{0x08, 0x0E}}},
      {"Up, both forms", "\x1b[A\x1bOA", {{0, 0x48}, {0, 0x48}}},
      {"Delete", "\x1b[3~", {{0, 0x53}}},
      {"F1 and F12", "\x1bOP\x1b[24~", {{0, 0x3B}, {0, 0x86}}},
      {"unknown sequence dropped whole", "\x1b[99~x", {{'x', 0}}},
      {"a character outside ASCII", "\xc3\xb6!", {{'?', 0}, {'!', 0}}},
  };
  for (const DecodeCase& c : cases) {
    const std::vector<pc::Keystroke> got =
        host::decode_terminal_keys(c.bytes.data(), c.bytes.size());
    ASSERT_EQ(got.size(), c.strokes.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].character, c.strokes[i].character) << c.name;
      EXPECT_EQ(got[i].scan_code, c.strokes[i].scan_code) << c.name;
    }
  }
}

}  // namespace
