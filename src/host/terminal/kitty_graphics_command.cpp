#include "host/terminal/kitty_graphics_command.h"

#include <algorithm>

namespace host {
namespace {

constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

void append_base64(std::string_view bytes, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  char* p = out.data() + start;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned group = unsigned{in[i]} << 16 | unsigned{in[i + 1]} << 8 | in[i + 2];
    *p++ = base64_digits[group >> 18];
    *p++ = base64_digits[group >> 12 & 0x3F];
    *p++ = base64_digits[group >> 6 & 0x3F];
    *p++ = base64_digits[group & 0x3F];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned group = unsigned{in[i]} << 16 | (two ? unsigned{in[i + 1]} << 8 : 0u);
    *p++ = base64_digits[group >> 18];
    *p++ = base64_digits[group >> 12 & 0x3F];
    *p++ = two ? base64_digits[group >> 6 & 0x3F] : '=';
    *p++ = '=';
  }
}

void append_kitty_command(std::string_view control, std::string_view payload, std::string& out) {
  std::string encoded;
  append_base64(payload, encoded);
  const bool chunked = encoded.size() > kitty_chunk_bytes;
  std::size_t at = 0;
  do {
    const std::size_t size = std::min(kitty_chunk_bytes, encoded.size() - at);
    const bool last = at + size == encoded.size();
    out += "\x1b_G";
    if (at == 0) out += control;
    if (chunked) {
      if (at == 0 && !control.empty()) out += ',';
      out += last ? "m=0" : "m=1";
    }
    if (size > 0) {
      out += ';';
      out.append(encoded, at, size);
    }
    out += "\x1b\\";
    at += size;
  } while (at < encoded.size());
}

}  // namespace host
