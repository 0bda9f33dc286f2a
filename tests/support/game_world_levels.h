// The town and the parks of GameWorld laid out as the arcade ROM lays its levels: every map
// grid is one the level loader decodes whole, each level's map page holds its cell words and
// nothing else, and the map decoder has its run table (F:FF02). The map view reads the grids
// (while its drawn area stays on them) and, in the town, the four rows above the grid: the
// loader decodes the grids only, and a level mod rewrites both.
//   town   map bank TOWN_MAP_BANK, 48 x 24 cells from 0x0180 at stride 96: the cells of the
//          second-bank bitmap, as wide as its 6-byte step a row and as tall as the map view's
//          wrap at 0x0A80 take it. Cell (row k, column c) holds cell n = c + 4 (k - START_ROW)
//          of LevelWorld's four-wide town read on from row to row (A B A B / B A C A / A A A A,
//          C in the alternate bank) when 0 <= n < 12; rows 19-23 hold A, B and block Z mixed,
//          and C once (row 21, column 20); every other cell holds Z (ground code 0 throughout).
//   above  the four rows above the grid (0x0000-0x017F), which the map view reads without
//          wrapping whenever its bottom row is 0-3: each holds the cell that the view shows in
//          its place once it has wrapped (24 rows down and 10 cells left: the cell word at
//          + 2284), with that cell's second-bank bit where the game reads it for the cell above
//          (the bytes before the bitmap, 0x7EFE-0x7F15 of page 0x2C00); but for row -1,
//          columns 40-43, which hold other blocks than the cells they stand for: A or Z, and
//          in column 43 C with its second-bank bit.
//   beside the words next to the grid, which the view draws with the screen at the town's left
//          or right edge: zeros, but for the word before the rows above the grid (0xFFFE, the
//          last of the map bank's eighth page), which holds C with its second-bank bit (bit 7
//          of 0x7EFD, where the game's 16-bit cell index puts it).
//   parks  park p's six layouts, PARK_LAYOUTS in size (stride 2 x width), one after the other
//          from 0x0100 in the park's own map bank PARK_MAP_BANKS[p], each ending where the next
//          begins, a row of closing cells after the last. Their cells are LevelWorld's park
//          blocks P1-P7 and D (behind an odd pointer), mixed differently in every layout and
//          park. Layout 0 is the one the game plays (every park step takes slot 0).
//   start  the start views of the town, the parks and the attract demo put map row START_ROW - 3
//          at the top, with the scroll of the zero default (the view's scroll takes its row
//          modulo 8), so the game shows around the skater what it showed of LevelWorld's town.
//
//   testsupport::place_world_levels(world.levels);   // in GameWorld, before the ROM checksums
#pragma once

#include "support/level_world.h"

#include <initializer_list>

namespace testsupport {

inline constexpr u16 TOWN_MAP_BANK = 0x4C00;
inline constexpr u16 PARK_MAP_BANKS[5] = {0, 0x5C00, 0x5000, 0x5400, 0x5800};
inline constexpr int TOWN_WIDTH = 48, TOWN_HEIGHT = 24, TOWN_STRIDE = 96;
inline constexpr int START_ROW = 8;
// Town block pointers: A and B (block bank TOWN_BLOCK_BANK), C (the alternate bank).
inline constexpr u16 TOWN_BLOCK_BANK = 0x1400;
inline constexpr u16 TOWN_A = 0x0010, TOWN_B = 0x0200, TOWN_C = 0x0040;

struct ParkLayout {
    int width, height;
};
inline constexpr ParkLayout PARK_LAYOUTS[6] = {{12, 16}, {10, 12}, {14, 10}, {8, 14}, {16, 9}, {12, 11}};

void place_world_levels(LevelWorld& levels);

// The picture screens of `levels` (5-7) laid out as the game shows them: GameWorld places
// Screens 6 (attract mode's picture) and 7 (the game start's) and keeps LevelWorld's one-cell
// Screen 5 (after a game), which tests of the views it is shown from add. The levels in one map
// page, PICTURE_MAP_BANK, from 0x0100, 0x0400 and 0x0800, and one block page,
// PICTURE_BLOCK_BANK, with blocks S1 and S2 from 0x0200 (below them, bytes of zeros).
//   5, 6   6 x 4 cells (stride 12): the picture view draws rows 0-3 of columns 0-5, then row 4
//   7      12 x 4 cells (stride 24): the game start draws rows 0-3 of columns 6-11, then row -1
// Each grid mixes S1 and S2 (S1's word at tile (5, 0) is its alone); the words around the
// grids are zero: cells that draw the bytes at block pointer 0, a block of zero words, which the
// level loader does not take (its top half is longer than its length byte says).
inline constexpr u16 PICTURE_MAP_BANK = 0x7C00, PICTURE_BLOCK_BANK = 0x6C00;
inline constexpr u16 PICTURE_S1 = 0x0200, PICTURE_S2 = 0x0400;
void place_picture_levels(MainImage& image, std::initializer_list<int> levels = {5, 6, 7});
// Writes the town's cell word at `address` (above the grid too, and before it: 0xFFFE) and,
// with `alt`, sets its second-bank bit where the game reads it.
void put_town_cell(MainImage& image, u16 address, u16 pointer, bool alt);

// Stamp tables under which stamps 0-25 draw (GameWorld's draw nothing): stamp n is one cell of
// STAMP_WORD at column n % 16, row n / 16 of its block's top half, so that a block's stamps show
// in the playfield which of them were drawn. Kind STAMP_KIND, whose variant the equipment level
// picks (all three alike) under an equipment mask of 0.
inline constexpr u16 STAMP_WORD = 0x03E7;
inline constexpr int STAMP_KIND = 50;
void place_stamp_tables(MainImage& image);

}  // namespace testsupport
