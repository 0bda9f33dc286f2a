// Main-CPU runtime: the register file, memory access and the globals the routines read.
#pragma once

#include "board/types.h"

namespace t11rt {

// Bank values that a level mod may move; the map-block decoder reads them in place of the
// arcade program's immediates.
extern u16 g_patch_town_alt_base;  // 0x6000: town blocks marked in the second-bank bitmap
extern u16 g_patch_park_odd_base;  // 0xA000: park blocks whose pointer is odd
extern u16 g_patch_gravity;        // 12: the skater's airborne gravity

}  // namespace t11rt
