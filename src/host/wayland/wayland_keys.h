// Keys pressed in the Wayland window as the emulated keyboard's keystrokes, and the window's own
// key combinations, which never reach the emulated PC.
#pragma once

#include <optional>

#include "host/wayland/wayland_window.h"
#include "pc/keyboard_buffer.h"

namespace host {

enum class WaylandCommand {
  toggle_fullscreen,  // Alt+Enter, F11
  save_screenshot,    // Ctrl+F5
};

std::optional<WaylandCommand> window_command_for(const WaylandKeyPress& press);

// The keystroke the PC's BIOS stores for the key: its place from the key code when the keymap
// is a real keyboard's, else (a virtual keyboard's made-up codes) the place of what it types on
// a US keyboard. Nothing for a key the BIOS stores nothing for (Shift, Ctrl, Num Lock...).
std::optional<pc::Keystroke> keystroke_for(const WaylandKeyPress& press);

}  // namespace host
