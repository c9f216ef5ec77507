// What the terminal lavalamp was started in can show, asked of the places that know: the locale
// for the character set it decodes, terminfo for the terminal that TERM names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/terminal/cell_renderer.h"

namespace host {

// Whether a character set's name (nl_langinfo(CODESET), or the codeset of a locale's name) is
// UTF-8, in any of its spellings: "UTF-8", "utf8", "UTF8".
bool codeset_is_utf8(std::string_view codeset);

// The cells the terminal can show, from the user's locale: takes it for this process with
// setlocale(LC_ALL, "") (so call it before other threads start), then its character set from
// nl_langinfo(CODESET). Half blocks for UTF-8; blanks, all ASCII, for any other character set.
// A locale named (LC_ALL, LC_CTYPE, LANG) but not installed here, which setlocale refuses, still
// tells by its name how the terminal encodes.
CellGlyphs cell_glyphs_for_locale();

// Why the terminal named by `term` (a TERM value; null when TERM is not set) cannot show the
// picture, or nothing when it can: one line, without the program's name. It cannot when TERM is
// unset or empty, or terminfo knows it and it cannot move the cursor, or it shows fewer than 8
// colours (unless `colorterm`, COLORTERM's value, announces 24-bit colour). A name terminfo does
// not know is given the benefit of the doubt: the picture needs only the common ANSI sequences.
std::optional<std::string> picture_refusal_for_terminal(const char* term, const char* colorterm);

// The same for this process's TERM and COLORTERM.
std::optional<std::string> terminal_cannot_show_picture();

}  // namespace host
