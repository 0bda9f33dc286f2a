// What a one-player game of GameWorld reads to roll, jump, score a landing, crash and ride into a
// park: the tile events of two town tiles and their handler table (A7:55AC), the
// physics page (bank 0x2C00), the skater's phase handlers and step times, the landing-score
// tables (bank 0x2400) and the points of each result. Every value follows a simple rule so that
// the tests can predict the moments:
//   flat ground everywhere; direction d points at angle 2 pi d / 16, the stick's 144 steps map
//     onto the 16 directions; kicks push toward PLAY_TOP_SPEED
//   a landing of the shortest jump (no turn, no drop) sums to 1, which is result 1, paid
//     PLAY_POINTS[1]; result r pays PLAY_POINTS[r]
//   the town's row that the skater starts on crosses the tiles of block A's bottom half
//     (tile PLAY_ENTRANCE_TILE, a park entrance), then block C (tile PLAY_GATE_TILE, the gate
//     of park number 1), then block A again: a skater holding a ticket opens the gate with it and
//     rides into that park (level 2) at the entrance behind it; without one the gate refuses him
//   a spin started in the air is still under way at the touch-down of a short jump: a crash
//
//   testsupport::place_play_tables(rom);   // before the ROM checksums are fixed
#pragma once

#include "board/romzip.h"

namespace testsupport {

inline constexpr int PLAY_TOP_SPEED = 1000;
// Points of results 0-9 (fixed program F:FCFC).
inline constexpr unsigned PLAY_POINTS[10] = {0, 100, 200, 300, 400, 500, 600, 700, 800, 900};
// Tiles of the town's ground whose events make a park gate and a park entrance.
inline constexpr int PLAY_GATE_TILE = 0x011, PLAY_ENTRANCE_TILE = 0x105;
// Points between two park tickets.
inline constexpr unsigned PLAY_TICKET_STEP = 100;
// Get-up time of a crash in frames, by pads level.
inline constexpr int PLAY_GETUP_FRAMES = 90;

void place_play_tables(RomSet& rom);

}  // namespace testsupport
