#include "host/terminal/key_decoder.h"

#include <cstdint>
#include <string_view>

namespace host {
namespace {

struct Sequence {
  std::string_view text;  // after the ESC
  std::uint8_t scan_code;
};

// What xterm-like terminals send, and the scan codes a PC keyboard gives for the same keys.
constexpr Sequence sequences[] = {
    {"[A", 0x48},   {"[B", 0x50},   {"[C", 0x4D},   {"[D", 0x4B},   {"[H", 0x47},   {"[F", 0x4F},
    {"OA", 0x48},   {"OB", 0x50},   {"OC", 0x4D},   {"OD", 0x4B},   {"OH", 0x47},   {"OF", 0x4F},
    {"[1~", 0x47},  {"[4~", 0x4F},  {"[2~", 0x52},  {"[3~", 0x53},  {"[5~", 0x49},  {"[6~", 0x51},
    {"OP", 0x3B},   {"OQ", 0x3C},   {"OR", 0x3D},   {"OS", 0x3E},   {"[15~", 0x3F}, {"[17~", 0x40},
    {"[18~", 0x41}, {"[19~", 0x42}, {"[20~", 0x43}, {"[21~", 0x44}, {"[23~", 0x85}, {"[24~", 0x86},
};

bool is_sequence_final(char c) {
  return c >= '@' && c <= '~';
}

}  // namespace

std::vector<pc::Keystroke> decode_terminal_keys(const char* bytes, std::size_t size) {
  std::vector<pc::Keystroke> keys;
  std::size_t i = 0;
  while (i < size) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1B && i + 1 < size && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
      // A control sequence: ESC, '[' or 'O', parameters, one final byte.
      std::size_t end = i + 2;
      while (end < size && !is_sequence_final(bytes[end])) ++end;
      const std::size_t last = end < size ? end : size - 1;
      const std::string_view text(bytes + i + 1, last - i);
      for (const Sequence& s : sequences) {
        if (s.text == text) {
          keys.push_back({0, s.scan_code});
          break;
        }
      }
      i = last + 1;  // unknown sequences are dropped whole
    } else if (c == 0x1B) {
      keys.push_back({0x1B, 0x01});
      ++i;
    } else if (c == '\r' || c == '\n') {
      keys.push_back({'\r', 0x1C});
      ++i;
    } else if (c == 0x7F) {
      keys.push_back({0x08, 0x0E});  // the terminal's Backspace
      ++i;
    } else if (c >= 0x80) {
      // One keystroke for a whole UTF-8 character; DOS would not know its code page anyway.
      keys.push_back({'?', 0});
      ++i;
      while (i < size && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80) ++i;
    } else {
      keys.push_back({c, 0});
      ++i;
    }
  }
  return keys;
}

}  // namespace host
