// What the attract screens of GameWorld read beyond the text and level worlds (their sprite
// frames, object types, picture-screen objects and sprite-list masks are placed with the world's
// pictures, game_world_pictures.h): the text scripts and message boxes of the attract steps and
// the score table, the string tables they print from, the tile-block run table and the attract
// step table. Every value follows a simple rule so that tests can predict the screens:
//   string n of table 0x5AC8: ATTRACT_TITLES[n] for n = 1-7 at attract_title_row/col, the
//     string TIME_UP_TEXT blanked at the time-up, else "S" and n in hex; string 0 of table
//     0x5CD2: FOURTH_CYCLE_TITLE (its strings 1-107: selftest_world.h)
//   colour sets of bank B1: sprite sets 0 and 2 red (colour 14 darker), text set 1 white
//   scripts: a box, then title strings
//
//   testsupport::place_attract_screens(rom);   // before the ROM checksums are fixed
#pragma once

#include "board/romzip.h"

#include <vector>

namespace testsupport {

// Titles printed by the attract scripts (large font), by string number of table 0x5AC8.
inline constexpr char const* ATTRACT_TITLES[8] = {"", "PICTURE", "SCREEN", "SCORES", "DEMO A", "DEMO B", "DEMO C", "DEMO D"};
// Cell position (row, column) of title string n.
inline constexpr int attract_title_row(int n) { return 6 + 4 * n; }
inline constexpr int attract_title_col(int) { return 8; }
// String 0x64, whose blanked form (string 228: the byte index wraps, bit 7 blanks) covers the
// top rows from column 2 to 41 when the town time runs out.
inline constexpr int TIME_UP_STRING = 0x64, TIME_UP_ROW = 0, TIME_UP_COL = 2;
inline constexpr char const* TIME_UP_TEXT = "TIME BAR OF THE TOWN";
// String 0 of the hint table 0x5CD2: the fourth cycle's picture text.
inline constexpr char const* FOURTH_CYCLE_TITLE = "FOURTH";

// A message-box descriptor of the text scripts: position word (byte offset of the top-left
// cell), rows, columns.
inline std::vector<u16> message_box(int row, int col, int rows, int cols) {
    return {static_cast<u16>(row * 128 + col * 2), static_cast<u16>(rows | cols << 8)};
}

void place_attract_screens(RomSet& rom);

}  // namespace testsupport
