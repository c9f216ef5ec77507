#include "host/terminal/key_decoder.h"

#include <cstdint>
#include <string_view>

namespace host {
namespace {

struct Sequence {
  std::string_view text;  // after the ESC
  pc::Key key;
};

// What xterm-like terminals send for the keys without a character.
constexpr Sequence sequences[] = {
    {"[A", pc::Key::up},    {"[B", pc::Key::down},     {"[C", pc::Key::right},
    {"[D", pc::Key::left},  {"[H", pc::Key::home},     {"[F", pc::Key::end},
    {"OA", pc::Key::up},    {"OB", pc::Key::down},     {"OC", pc::Key::right},
    {"OD", pc::Key::left},  {"OH", pc::Key::home},     {"OF", pc::Key::end},
    {"[1~", pc::Key::home}, {"[4~", pc::Key::end},     {"[2~", pc::Key::insert},
    {"[3~", pc::Key::del},  {"[5~", pc::Key::page_up}, {"[6~", pc::Key::page_down},
    {"OP", pc::Key::f1},    {"OQ", pc::Key::f2},       {"OR", pc::Key::f3},
    {"OS", pc::Key::f4},    {"[15~", pc::Key::f5},     {"[17~", pc::Key::f6},
    {"[18~", pc::Key::f7},  {"[19~", pc::Key::f8},     {"[20~", pc::Key::f9},
    {"[21~", pc::Key::f10}, {"[23~", pc::Key::f11},    {"[24~", pc::Key::f12},
};

// The keystroke of a key whose keystroke is fixed (no character of the layout in it).
pc::Keystroke fixed(pc::Key key) {
  return *pc::keystroke_for({key}, std::nullopt);
}

bool is_sequence_final(char c) {
  return c >= '@' && c <= '~';
}

// Where a string sequence (OSC, APC or DCS: a terminal's answer) that begins at `i` ends, past
// its ST or BEL; 0 when none begins there or it does not end within the chunk (then ESC is the
// Esc key, and what follows Alt with a key).
std::size_t string_end(const char* bytes, std::size_t size, std::size_t i) {
  if (bytes[i] != 0x1B || i + 1 >= size) return 0;
  if (bytes[i + 1] != ']' && bytes[i + 1] != '_' && bytes[i + 1] != 'P') return 0;
  for (std::size_t end = i + 2; end < size; ++end) {
    if (bytes[end] == '\a') return end + 1;
    if (bytes[end] == 0x1B) return end + 1 < size && bytes[end + 1] == '\\' ? end + 2 : 0;
  }
  return 0;
}

// An answer longer than this is none: its bytes are keys.
constexpr std::size_t longest_string = 1024;

}  // namespace

std::size_t unfinished_sequence_start(const char* bytes, std::size_t size) {
  const std::size_t from = size > longest_string ? size - longest_string : 0;
  // The string an ESC at `i` begins, unterminated up to `end`.
  const auto open_string = [&](std::size_t i, std::size_t end) {
    if (i + 1 >= end || (bytes[i + 1] != ']' && bytes[i + 1] != '_' && bytes[i + 1] != 'P'))
      return false;
    for (std::size_t k = i + 2; k < end; ++k)
      if (bytes[k] == '\a') return false;
    return true;
  };
  for (std::size_t i = size; i-- > from;) {
    if (bytes[i] != 0x1B) continue;
    // The last ESC: the sequence it begins is whole, or all that follows it is part of it.
    if (i + 1 == size) {
      // Perhaps the first half of a string's terminator.
      for (std::size_t j = i; j-- > from;) {
        if (bytes[j] != 0x1B) continue;
        if (open_string(j, i)) return j;
        break;
      }
      return i;
    }
    const char kind = bytes[i + 1];
    if (kind == '[' || kind == 'O') {
      for (std::size_t end = i + 2; end < size; ++end)
        if (is_sequence_final(bytes[end])) return size;
      return i;
    }
    return open_string(i, size) ? i : size;
  }
  return size;
}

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
          keys.push_back(fixed(s.key));
          break;
        }
      }
      i = last + 1;  // unknown sequences are dropped whole
    } else if (const std::size_t end = string_end(bytes, size, i)) {
      i = end;  // a terminal's answer as a string, late for its question: dropped whole
    } else if (c == 0x1B) {
      keys.push_back(fixed(pc::Key::escape));
      ++i;
    } else if (c == '\r' || c == '\n') {
      keys.push_back(fixed(pc::Key::enter));
      ++i;
    } else if (c == 0x7F) {
      keys.push_back(fixed(pc::Key::backspace));  // the terminal's Backspace
      ++i;
    } else if (c >= 0x80) {
      // One keystroke for a whole UTF-8 character, from no one known key.
      std::size_t end = i + 1;
      while (end < size && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) ++end;
      for (const std::uint8_t character : pc::dos_characters({bytes + i, end - i}))
        keys.push_back({character, 0});
      i = end;
    } else {
      keys.push_back({c, 0});
      ++i;
    }
  }
  return keys;
}

}  // namespace host
