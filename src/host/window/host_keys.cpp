#include "host/window/host_keys.h"

namespace host {

std::optional<HostCommand> host_command_for(const SDL_Keysym& key) {
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool gui = (key.mod & KMOD_GUI) != 0;
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
  if (enter && alt && !ctrl && !gui) return HostCommand::toggle_fullscreen;
  if (key.sym == SDLK_F11 && !alt && !ctrl && !gui) return HostCommand::toggle_fullscreen;
  if (key.sym == SDLK_F5 && ctrl && !alt && !gui) return HostCommand::save_screenshot;
  return std::nullopt;
}

}  // namespace host
