// A small synthetic level world in a zero-filled ROM set: the town, the four parks and one
// attract screen, with shared layouts, stamps, a town cell in the alternate bank and a park
// block behind an odd pointer. Tests of the level loader, the patch builder and the level
// editor start from it.
//
//   level     block bank  map bank  map pointer(s)             stride  grid
//   0 town    0x1400      0x2400    0x0180                     8       4 x 3
//   1 park 1  0x2000      0x0000    0x0100 (layouts 0 and 1),  4       2 x 2 each
//                                   0x0200, 0x0300, 0x0400, 0x0500
//   2-4       0x2000      0x0000    0x0800, 0x0900, 0x0A00     4       2 x 2 (layout 0 only)
//   5 screen  0x1000      0x1000    0x1000                     2       1 x 1
//   6, 7      none (stride 0)
//
// Town cells (block letters; * = alternate bank, the cell word at 0x018C):
//   A B A B / B A C* A / A A A A
// Town blocks: A at 0x0010, B at 0x0200 with stamps {5, 6}; C at 0x0040 of bank 0x6000.
// Park blocks P0-P7 at even pointers 0x0010 + 0x200 x k of bank 0x2000; the odd block D at
// 0x0031 of bank 0xA000. Park grids (rows separated by /):
//   park 1 layouts 0, 1: P0 P1 / P1 P0   layout 2: P2 D / P0 P2   layout 3: P3 P3 / P3 P3
//          layout 4: P0 P0 / P0 P0        layout 5: P4 P5 / P4 P5
//   park 2: P6 P0 / P0 P6   park 3: P7 P7 / P7 P7   park 4: P1 P2 / P3 P4
// Every grid is followed by a row of cells pointing at 0x1F00, whose block reads as zeros
// before and after a patch and so ends the map. Screen 5's block E at 0x0010 of bank 0x1000. Ground tiles: town at F:9000 (0x0100 + i),
// tile banks town 3 and 7, parks 1 and 2.
#pragma once

#include "support/level_builder.h"
#include "support/rom_builder.h"

namespace testsupport {

struct LevelWorld {
    RomSet rom = make_rom_set(Fill::zero);
    MainImage image{rom};
    BlockSpec a, b, c, d, e;
    std::vector<BlockSpec> park_blocks;  // P0-P7
    std::vector<BlockSpec> odd_blocks;   // O0-O3, placed by hold_parks_as_a_rom_does

    LevelWorld();
    LevelWorld(LevelWorld const&) = delete;
    LevelWorld& operator=(LevelWorld const&) = delete;
};

// The parks as a ROM set holds them: most of their blocks behind odd pointers of the parks'
// odd-pointer bank, and a cell next to a grid whose block reads part of what the game draws for
// it from below that bank. Over LevelWorld's levels, park 3 and park 4 take blocks O0-O3 (odd
// pointers ODD_PARK_POINTERS of bank 0xA000; O1 with stamps {2, 3}) and D:
//   park 3: O0 O1 / O2 O1   park 4: O3 D / O0 P4
// and the cell word above park 1's first grid (0x00FE) is put_cell_reading_below_the_odd_bank.
inline constexpr u16 ODD_PARK_POINTERS[4] = {0x0211, 0x0433, 0x0655, 0x0877};
void hold_parks_as_a_rom_does(LevelWorld& w);

// The cell word at `address` of map bank `map_bank` points at 0x0001 of the parks' odd-pointer
// bank (0xA000), where a header byte sets the stamp flag over zeros: the game reads its stamp
// (5) from the first byte of the bank's page and the list's end from the last byte of the page
// below. A mod that moves the parks' odd pointers into a space of their own has to hold that
// byte below its space.
void put_cell_reading_below_the_odd_bank(MainImage& image, u16 map_bank, u16 address);

}  // namespace testsupport
