// kitty's graphics commands as they go to the terminal: an APC, "ESC _ G", then the control data
// (comma-separated key=value pairs), then ";" and the payload in base64, then ST. A payload longer
// than one command takes goes in pieces of at most 4096 bytes of base64, each its own command:
// the first with the whole control data and m=1, the next ones with m=1 alone, the last with m=0.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// The most base64 one command carries: a multiple of 4, so every piece but the last is whole
// groups of three bytes.
inline constexpr std::size_t kitty_chunk_bytes = 4096;

// Appends `bytes` in standard base64, padded with "=".
void append_base64(std::string_view bytes, std::string& out);

// Appends the command with `control` (no trailing comma) and `payload` (raw bytes: encoded here),
// in pieces when the base64 is over kitty_chunk_bytes. An empty payload is a command with none.
void append_kitty_command(std::string_view control, std::string_view payload, std::string& out);

}  // namespace host
