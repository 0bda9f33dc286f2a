// The map objects of GameWorld, laid out as a ROM set holds them: signs in the town's list and
// in the stage lists (stages whose lists are equal share one copy, and the stage lists fill
// their area exactly, as the ROM packs them), a group of park 1's signs for its layouts, and
// the places they stand on: each object cell's run of places in both cell tables, places of
// one cell following each other. One cell in the town's start view has places and no object,
// for objects added there; the sign of another comes on screen as a ride to the right moves the
// view (RIDE_CELL). The fixed stage objects and the type-1 objects of the stage records
// stand on a cell without places; stage cell 0 has one free place for the chaser that the
// time-out releases. The chaser (type 4) has a fixed animation, a collision shape, a pursuit
// speed table and knocks the skater down on contact; the skater's ground point has a collision
// shape of the same size.
//
//   cell     places (town / stage)   objects
//   10,6     824-825 / 8-9           town list 0: type 92 on place 0
//   12,7     826-827 / 10-11         town list 1: type 93 on place 1; 2: type 92 on place 0
//   11,8     832-833 / 0-1           stage 1: type 95 on places 0 and 1
//   13,9     834-835 / 2-3           stages 2 and 3, one copy: type 96 on places 0 and 1
//   0,4      828-831 / 4-7           none: VIEW_CELL, in the town's start view
//   2,4      836 / 799               park 1 (every layout): type 94 on place 0
//   3,4      837 / 12                town list 3: type 93 on place 0 (RIDE_CELL)
//   stages 4-7 share one empty list; stage 0 and stages 8-15 another, outside the stage area
//
// A place's x word is 0x0800 + 0x1000 k for place k of its cell, its y word 0x1800 (96 pixels
// above the cell's bottom edge); the cells' bases (F:FDAA by row, F:FDB2 by column) put a place
// where the tools' map shows it. The signs (types 92-96, game_world_pictures.h) stand still: a
// fixed animation, no state, no timer, no shape, no contact.
//
//   testsupport::place_map_objects(rom);   // before the ROM checksums are fixed
#pragma once

#include "board/romzip.h"

namespace testsupport {

// The transient place of cell 0, where the chaser is added.
inline constexpr int CHASER_PLACE = 800;
// The town's object cell in its start view: four places, no object.
inline constexpr int VIEW_CELL_X = 0, VIEW_CELL_Y = 4;
// The town's object cell three columns right of it, which the view takes in as the skater rolls
// right from the start (rolling_start of the whole-game suites): one place, the town list's
// RIDE_SIGN on it, which comes on screen from the right edge.
inline constexpr int RIDE_CELL_X = 3, RIDE_CELL_Y = 4;
inline constexpr int RIDE_SIGN = 93;
// A place's words within its cell: place k of a cell.
inline constexpr u16 place_x_word(int k) { return static_cast<u16>(0x0800 + 0x1000 * k); }
inline constexpr u16 PLACE_Y_WORD = 0x1800;
// Where the stage lists of stages 1-7 lie (window B, the type banks) and how many bytes they
// take: the whole area.
inline constexpr u16 STAGE_AREA = 0x6E00;
inline constexpr int STAGE_AREA_BYTES = 22;
// Chaser speed by tier: 2 x the table word, in position units a frame.
inline constexpr int chaser_speed(int tier) { return 2 * (96 + 24 * tier); }

void place_map_objects(RomSet& rom);

}  // namespace testsupport
