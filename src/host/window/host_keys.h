// Key combinations the window keeps for itself: they act on the window and never reach the
// emulated PC's keyboard. A new combination is one more command here and one more case in
// WindowFrontEnd::perform.
#pragma once

#include <SDL_keyboard.h>

#include <optional>

namespace host {

enum class HostCommand {
  toggle_fullscreen,  // Alt+Enter, F11
  save_screenshot,    // Ctrl+F5
};

// The command a key press gives, if it is one of the window's own combinations.
std::optional<HostCommand> host_command_for(const SDL_Keysym& key);

}  // namespace host
