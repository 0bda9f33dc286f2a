// What the end of a game on GameWorld reads beyond the map objects: the text scripts and
// boxes of the continue offer, the game-over screens and the high-score entry (each a box,
// some with a string of the attract table, closed by 0xFFFF), and the text positions of the
// rows of the high-score entry screen.
//   box of the continue offer   rows 30-32, columns 20-43
//   game over                   rows 16-18, columns 20-43; the result screen rows 10-12
//   high-score entry prompts    rows 40-42, columns 4-59; the countdown box rows 2-4, 56-61
//   entry screen row r (0-14)   its initials at cell row HISCORE_ROW0 + 2r, column
//                               HISCORE_COL (two cells further in rows 8-14)
//
//   testsupport::place_game_over_screens(rom);   // before the ROM checksums are fixed
#pragma once

#include "board/romzip.h"

namespace testsupport {

inline constexpr int HISCORE_ROW0 = 8, HISCORE_COL = 24;
inline constexpr int hiscore_row(int r) { return HISCORE_ROW0 + 2 * r; }
inline constexpr int hiscore_col(int r) { return HISCORE_COL + (r >= 8 ? 2 : 0); }

void place_game_over_screens(RomSet& rom);

}  // namespace testsupport
