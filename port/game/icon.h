// The 64 x 64 window icon of the four programs.
#pragma once
#include "board/types.h"

#include <array>

// RGBA bytes (red, green, blue, alpha), rows of 256 bytes, top to bottom.
extern std::array<u8, 64 * 64 * 4> const ICON_RGBA;
