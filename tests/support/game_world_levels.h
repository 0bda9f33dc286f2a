// The town and the parks of GameWorld laid out as the arcade ROM lays its levels: every map
// cell that the game's map view reads belongs to a map grid that the level loader decodes whole
// (so a level mod relocates it), the map pages hold nothing else, and the map decoder has its
// run table (F:FF02):
//   town   map bank TOWN_MAP_BANK, 48 x 24 cells from 0x0180 at stride 96: the cells of the
//          second-bank bitmap, as wide as its 6-byte step a row and as tall as the map view's
//          wrap at 0x0A80 take it. Cell (row k, column c) holds cell n = c + 4 (k - START_ROW)
//          of LevelWorld's four-wide town read on from row to row (A B A B / B A C A / A A A A,
//          C in the alternate bank) when 0 <= n < 12, else block Z (ground code 0 throughout).
//   parks  map bank PARK_MAP_BANK, one 12 x 16 map per park at stride 24 from park_map(p),
//          which all six layouts of the park show, its cells by park_cell; a row of closing
//          cells follows the last map. P0's bytes are the text world's: no park uses it.
//   start  the start views of the town, the parks and the attract demo put map row START_ROW - 3
//          at the top: the whole view inside the grids, with the scroll of the zero default
//          (the view's scroll takes its row modulo 8), so the game shows around the skater what
//          it showed of LevelWorld's town.
//
//   testsupport::place_world_levels(world.levels);   // in GameWorld, before the ROM checksums
#pragma once

#include "support/level_world.h"

namespace testsupport {

inline constexpr u16 TOWN_MAP_BANK = 0x4C00, PARK_MAP_BANK = 0x5C00;
inline constexpr int TOWN_WIDTH = 48, TOWN_HEIGHT = 24, TOWN_STRIDE = 96;
inline constexpr int PARK_WIDTH = 12, PARK_HEIGHT = 16, PARK_STRIDE = 24;
inline constexpr int START_ROW = 8;
inline constexpr u16 Z_POINTER = 0x0600;  // block Z in the town's block bank 0x1400

inline constexpr u16 park_map(int park) { return static_cast<u16>(0x0100 + (park - 1) * PARK_HEIGHT * PARK_STRIDE); }
// Block pointer of cell (row, column) of park p's map: P1-P7 (LevelWorld's park blocks at
// 0x0010 + 0x200 k), or D behind the odd pointer 0x0031.
inline constexpr u16 park_cell(int park, int row, int column) {
    return (row + 2 * column + park) % 7 == 0 ? u16(0x0031) : static_cast<u16>(0x0010 + 0x200 * (1 + (row + column + park) % 7));
}

// LevelWorld's town cell shown at (row, column) of the world's town: 0-11, or -1 for block Z.
inline constexpr int town_cell_of(int row, int column) {
    int n = column + 4 * (row - START_ROW);
    return n >= 0 && n < 12 ? n : -1;
}

void place_world_levels(LevelWorld& levels);

}  // namespace testsupport
