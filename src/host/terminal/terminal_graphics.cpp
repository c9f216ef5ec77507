#include "host/terminal/terminal_graphics.h"

#include <cstdlib>
#include <cstring>

namespace host {

TerminalGraphicsSetting terminal_graphics_setting(const char* value) {
  if (!value || !*value) return {};
  if (std::strcmp(value, "cells") == 0) return {true, TerminalGraphics::cells};
  if (std::strcmp(value, "palette") == 0) return {true, TerminalGraphics::palette};
  if (std::strcmp(value, "sixel") == 0) return {true, TerminalGraphics::sixel};
  if (std::strcmp(value, "kitty") == 0) return {true, TerminalGraphics::kitty};
  return {false, std::nullopt};
}

TerminalGraphicsSetting terminal_graphics_from_environment() {
  return terminal_graphics_setting(std::getenv("LAVALAMP_TERMINAL_GRAPHICS"));
}

Multiplexer multiplexer_from_environment() {
  const char* tmux = std::getenv("TMUX");
  if (tmux && *tmux) return Multiplexer::tmux;
  const char* screen = std::getenv("STY");
  if (screen && *screen) return Multiplexer::screen;
  return Multiplexer::none;
}

TerminalGraphics choose_terminal_graphics(const TerminalReplies& replies, Multiplexer multiplexer,
                                          bool cell_size_known) {
  switch (multiplexer) {
    case Multiplexer::tmux:
      return TerminalGraphics::palette;
    case Multiplexer::screen:
      return TerminalGraphics::cells;
    case Multiplexer::none:
      break;
  }
  if (replies.kitty_graphics) return TerminalGraphics::kitty;
  if (replies.sixel && cell_size_known) return TerminalGraphics::sixel;
  return replies.palette_answered ? TerminalGraphics::palette : TerminalGraphics::cells;
}

}  // namespace host
