// What both window pictures need of SDL's textures.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "host/border.h"
#include "host/window/sdl_handles.h"
#include "host/window/window_scaling.h"
#include "pc/machine.h"

namespace host {

inline constexpr Uint32 texture_format = SDL_PIXELFORMAT_RGB888;

// A texture of the window's pixel format, copied without blending.
SdlTexture make_texture(SDL_Renderer* renderer, int access, PixelSize size, SDL_ScaleMode scale);

// The frame's palette as texture pixels; all black in text mode, which has no picture in the
// window (it is about to close).
void texture_colours(const pc::Frame& frame, std::array<std::uint32_t, 256>& colours);

// Sets the renderer's draw colour to the frame's border.
void set_border_colour(SDL_Renderer* renderer, const pc::Frame& frame, Border border);

}  // namespace host
