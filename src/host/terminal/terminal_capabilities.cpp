#include "host/terminal/terminal_capabilities.h"

#include <langinfo.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>

// terminfo last: it defines macros for every capability's name.
#include <term.h>

namespace host {
namespace {

const char* first_set(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return nullptr;
}

// The codeset part of a locale's name: "UTF-8" of "en_GB.UTF-8@euro".
std::string_view codeset_of_locale_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view rest = name.substr(dot + 1);
  return rest.substr(0, rest.find('@'));
}

bool announces_24_bit_colour(const char* colorterm) {
  return colorterm && (std::strstr(colorterm, "truecolor") || std::strstr(colorterm, "24bit"));
}

}  // namespace

bool codeset_is_utf8(std::string_view codeset) {
  std::string plain;
  for (const char c : codeset)
    if (c != '-' && c != '_') plain.push_back(static_cast<char>(std::tolower(c)));
  return plain == "utf8";
}

CellGlyphs cell_glyphs_for_locale() {
  bool utf8 = false;
  if (std::setlocale(LC_ALL, "")) {
    utf8 = codeset_is_utf8(nl_langinfo(CODESET));
  } else if (const char* name = first_set({"LC_ALL", "LC_CTYPE", "LANG"})) {
    utf8 = codeset_is_utf8(codeset_of_locale_name(name));
  }
  return utf8 ? CellGlyphs::half_blocks : CellGlyphs::blanks;
}

std::optional<std::string> picture_refusal_for_terminal(const char* term, const char* colorterm) {
  if (!term || !*term) {
    return std::string(term ? "TERM is empty" : "TERM is not set") +
           ", so nothing says the terminal can show colours or move the cursor, which the "
           "picture needs";
  }
  int found = 0;
  // Reads the terminfo entry only: the terminal's modes are looked at, never changed.
  if (setupterm(term, STDOUT_FILENO, &found) != 0) return std::nullopt;  // not known here
  const int colours = tigetnum("colors");
  const char* placement = tigetstr("cup");  // absent: null, or -1 where "cup" is no string
  const bool moves_cursor = placement && placement != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  const std::string named = "the terminal (TERM=" + std::string(term) + ")";
  if (!moves_cursor) return named + " cannot move the cursor, which the picture needs";
  if (colours < 8 && !announces_24_bit_colour(colorterm)) {
    return named +
           (colours > 0 ? " shows only " + std::to_string(colours) + " colours"
                        : " shows no colours") +
           ", per terminfo, and the picture needs them";
  }
  return std::nullopt;
}

std::optional<std::string> terminal_cannot_show_picture() {
  return picture_refusal_for_terminal(std::getenv("TERM"), std::getenv("COLORTERM"));
}

}  // namespace host
