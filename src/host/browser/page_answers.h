// The two numbers the program took from what was typed at its dialogue, spelled as they were
// typed ("010", "0x1f", "-5"): what the page's link to a lamp holds. The runtime reads them in
// its own notation from the lines handed to it; read again here in that notation, the same
// characters make the same two numbers, whatever blank lines, blanks or both answers on one line
// stood around them.
//
// Plain C++, no browser in it, so that it is tested natively.
#pragma once

#include <string>
#include <string_view>

namespace host {

struct TypedAnswers {
  std::string points;     // empty when no number was read
  std::string bandwidth;  // likewise
};

TypedAnswers typed_answers(std::string_view input);

}  // namespace host
