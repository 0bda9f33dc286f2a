// What a one-player game of GameWorld reads to roll, jump, score a landing and crash: the
// physics page (bank 0x2C00), the skater's phase handlers and step times, the landing-score
// tables (bank 0x2400) and the points of each result. Every value follows a simple rule so that
// the tests can predict the moments:
//   flat ground everywhere; direction d points at angle 2 pi d / 16, the stick's 144 steps map
//     onto the 16 directions; kicks push toward PLAY_TOP_SPEED
//   a landing of the shortest jump (no turn, no drop) sums to 1, which is result 1, paid
//     PLAY_POINTS[1]; result r pays PLAY_POINTS[r]
//   a spin started in the air is still under way at the touch-down of a short jump: a crash
//
//   testsupport::place_play_tables(rom);   // before the ROM checksums are fixed
#pragma once

#include "board/romzip.h"

namespace testsupport {

inline constexpr int PLAY_TOP_SPEED = 1000;
// Points of results 0-9 (fixed program F:FCFC).
inline constexpr unsigned PLAY_POINTS[10] = {0, 100, 200, 300, 400, 500, 600, 700, 800, 900};
// Points between two park tickets.
inline constexpr unsigned PLAY_TICKET_STEP = 150;
// Get-up time of a crash in frames, by pads level.
inline constexpr int PLAY_GETUP_FRAMES = 90;

void place_play_tables(RomSet& rom);

}  // namespace testsupport
