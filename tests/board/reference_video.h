// The straightforward scanline renderer, one pixel at a time and the motion-object chain
// walked on every line: the oracle that the board's renderer is compared with.
#pragma once

#include "board/board.h"

namespace reference {

// Draws visible line y of `board` into its frame buffer, mo_line, tile_codes and mo_last_x.
void render_line(Board& board, int y);
// Draws every line after board.rendered_line up to `line` (at most 383).
void catch_up(Board& board, int line);

}  // namespace reference
