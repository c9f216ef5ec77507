// The name the window's and the terminal's titles give a run: the program's own first line.
#pragma once

#include <string_view>

namespace host {

inline constexpr std::string_view display_title = "Attempt at a Lava Lamp Simulation";

}  // namespace host
