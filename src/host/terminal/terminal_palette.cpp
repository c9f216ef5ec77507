#include "host/terminal/terminal_palette.h"

namespace host {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void put_hex(std::string& out, std::uint8_t value) {
  out.push_back(hex_digits[value >> 4]);
  out.push_back(hex_digits[value & 0xF]);
}

std::string make_restore_sequence() {
  std::string sequence;
  for (int first = 0; first < 256; first += max_entries_per_osc) {
    sequence += "\x1b]104";
    for (int i = first; i < first + max_entries_per_osc; ++i) sequence += ";" + std::to_string(i);
    sequence += "\x1b\\";
  }
  return sequence;
}

}  // namespace

void TerminalPalette::update(const pc::Colours& colours, std::string& out) {
  int in_string = 0;
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t r = colours[i].red, g = colours[i].green, b = colours[i].blue;
    const std::uint32_t rgb = std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
    if (known_ && sent_[i] == rgb) continue;
    sent_[i] = rgb;
    if (in_string == max_entries_per_osc) {
      out += "\x1b\\";
      in_string = 0;
    }
    out += in_string == 0 ? "\x1b]4;" : ";";
    out += std::to_string(i);
    out += ";rgb:";
    put_hex(out, r);
    out.push_back('/');
    put_hex(out, g);
    out.push_back('/');
    put_hex(out, b);
    ++in_string;
  }
  const bool sent_any = !known_ || in_string > 0;
  known_ = true;
  if (in_string > 0) out += "\x1b\\";
  if (sent_any) out += "\x1b[H";
}

std::string_view TerminalPalette::restore_sequence() {
  static const std::string sequence = make_restore_sequence();
  return sequence;
}

}  // namespace host
