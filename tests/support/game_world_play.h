// What a one-player game of GameWorld reads to roll, jump, score a landing, crash and ride into a
// park: the physics page (bank 0x2C00), the skater's phase handlers and step times, the
// landing-score tables (bank 0x2400), the points of each result, and the events of two town
// tiles with the event handler table (A7:55AC). Every value follows a simple rule so that the
// tests can predict the moments:
//   flat ground everywhere; direction d points at angle 2 pi d / 16, the stick's 144 steps map
//     onto the 16 directions; kicks push toward PLAY_TOP_SPEED
//   a landing of the shortest jump (no turn, no drop) sums to 1, which is result 1, paid
//     PLAY_POINTS[1], which reaches the first park-ticket threshold of game_world_map;
//     result r pays PLAY_POINTS[r]
//   the town's row that the skater starts on crosses the tiles of block A's bottom half
//     (tile PLAY_ENTRANCE_TILE, a park entrance), then block C (tile PLAY_GATE_TILE, the gate
//     of park number 1), then block A again: a skater holding a ticket opens the gate with it and
//     rides into that park (level 2) at the entrance behind it; without one the gate refuses him
//   the shortest jump is airborne three frames: a quarter spin of the stick as it leaves the
//     ground lands the board across the travel, a wobbly landing worth result 3; a spin started
//     in its last air frame is still under way at the touch-down: a crash
//
//   testsupport::place_play_tables(rom);   // before the ROM checksums are fixed
#pragma once

#include "board/romzip.h"

namespace testsupport {

inline constexpr int PLAY_TOP_SPEED = 1000;
// Points of results 0-9 (fixed program F:FCFC).
inline constexpr unsigned PLAY_POINTS[10] = {0, 5000, 10000, 15000, 20000, 25000, 30000, 35000, 40000, 45000};
// Tiles of the town's ground whose events make a park gate and a park entrance.
inline constexpr int PLAY_GATE_TILE = 0x011, PLAY_ENTRANCE_TILE = 0x105;
// Spin rate in the air, in 288ths of a turn a frame (a quarter turn); a stick turn of half as many
// steps (of 144) in one frame starts a spin.
inline constexpr int PLAY_SPIN_RATE = 72;
// Get-up time of a crash in frames, by pads level.
inline constexpr int PLAY_GETUP_FRAMES = 90;

void place_play_tables(RomSet& rom);

}  // namespace testsupport
