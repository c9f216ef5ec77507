// What a terminal too small for the picture shows instead: the message in as many lines as the
// width needs, each no wider than the terminal, and shorter words when even that does not fit.
#pragma once

#include <string>
#include <vector>

namespace host {

// The lines to show from the top left of a terminal of this size; none for a terminal of no
// size. Every line fits the width and there are no more lines than rows.
std::vector<std::string> too_small_message(int columns, int rows);

}  // namespace host
