// An answer to the dialogue given on a command line instead of typed at its prompt: read in the
// runtime's own notation (runtime/number_notation.h), so that an option means what the same
// characters mean typed at the prompt, and refused in the dialogue's own words.
#pragma once

#include <string_view>

#include "sim/run_parameters.h"

namespace host {

// The whole text must be that one number (blanks around it aside): with anything after it the
// text is no number, and is quoted whole.
sim::Answer dialogue_number(std::string_view text);

}  // namespace host
