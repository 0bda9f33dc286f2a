// The map objects of GameWorld: a town with no map objects of its own (empty town and stage
// lists, no counted objects, the fixed stage objects on a cell without places) and one free
// place, on cell 0, for the chaser that the time-out releases. The chaser (type 4) has a fixed
// animation, a collision shape, a pursuit speed table and knocks the skater down on contact;
// the skater's ground point has a collision shape of the same size.
//
//   testsupport::place_map_objects(rom);   // before the ROM checksums are fixed
#pragma once

#include "board/romzip.h"

namespace testsupport {

// The transient place of cell 0, where the chaser is added.
inline constexpr int CHASER_PLACE = 800;
// Chaser speed by tier: 2 x the table word, in position units a frame.
inline constexpr int chaser_speed(int tier) { return 2 * (96 + 24 * tier); }

void place_map_objects(RomSet& rom);

}  // namespace testsupport
