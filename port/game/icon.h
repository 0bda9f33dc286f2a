// The 64 x 64 window icon of the four programs.
#pragma once
#include "board/types.h"

#include <array>

// RGBA bytes (red, green, blue, alpha), rows of 256 bytes, top to bottom.
extern std::array<u8, 64 * 64 * 4> const ICON_RGBA;

struct SDL_Window;
// Gives the window ICON_RGBA; a surface that cannot be made leaves it without an icon.
void set_window_icon(SDL_Window* window);
