#include "host/terminal/terminal_palette.h"

#include <array>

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

void PaletteEntries::forget() {
  shown_ = {};
  next_ = first;
}

bool PaletteEntries::take(const pc::ScreenPixels& pixels) {
  for (const std::uint8_t value : pixels) {
    if (shown_[value]) continue;
    if (next_ > 255) return false;
    shown_[value] = true;
    entry_[value] = static_cast<std::uint8_t>(next_++);
  }
  return true;
}

void TerminalPalette::update(const pc::Colours& colours, const PaletteEntries& entries,
                             std::string& out) {
  // The colour each of the terminal's entries is to show, in the entries' order.
  std::array<std::uint32_t, 256> wanted{};
  std::array<bool, 256> used{};
  for (int value = 0; value < 256; ++value) {
    if (!entries.shown()[value]) continue;
    const int entry = entries.entries()[value];
    const pc::Rgb8& c = colours[value];
    wanted[entry] = std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
    used[entry] = true;
  }
  int in_string = 0;
  bool sent_any = false;
  for (int i = 0; i < 256; ++i) {
    if (!used[i]) continue;
    const std::uint32_t rgb = wanted[i];
    const auto r = static_cast<std::uint8_t>(rgb >> 16), g = static_cast<std::uint8_t>(rgb >> 8),
               b = static_cast<std::uint8_t>(rgb);
    if (known_[i] && sent_[i] == rgb) continue;
    known_[i] = true;
    sent_any = true;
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
  if (in_string > 0) out += "\x1b\\";
  if (sent_any) out += "\x1b[H";
}

std::string_view TerminalPalette::restore_sequence() {
  static const std::string sequence = make_restore_sequence();
  return sequence;
}

}  // namespace host
