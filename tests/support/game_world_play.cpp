#include "support/game_world_play.h"

#include "support/logic_harness.h"

#include <algorithm>
#include <cmath>

namespace testsupport {
namespace {

constexpr u16 PHYSICS = 0x2C00, SCORES = 0x2400;

// Phase handlers of the skater's phase machine by phase 0-10: riding, the push-off (two
// steps, then pushing until the third), the crouch, the launch frame (no handler), rising,
// falling, landed, the landing pose, and the skid.
constexpr u16 PHASE_HANDLERS[11] = {0xE448, 0xE49C, 0xE534, 0xE4A6, 0xE4AE, 0xE534,
                                    0xE4CE, 0xE4DA, 0xE4EA, 0xE50C, 0xE534};

// Handlers of the tile events 1-25 (A7:55AC): park gates, shop areas, flow flags, hazards,
// nothing, course marks, view row, area flag, nothing, hazard, rescue, park entrances, nothing.
constexpr u16 EVENT_HANDLERS[25] = {0x539E, 0x539E, 0x539E, 0x539E, 0x5460, 0x5460, 0x5460, 0x5460, 0x547E,
                                    0x5486, 0x548E, 0x55A8, 0x54FA, 0x5502, 0x55A8, 0x550A, 0x5522, 0x548E,
                                    0x555A, 0x5582, 0x5582, 0x5582, 0x5582, 0x55A8, 0x55A8};

void physics_page(ProgramImage& image) {
    auto b = [&](u16 a, u8 v) { image.window8(PHYSICS, a, v); };
    auto w = [&](u16 a, u16 v) { image.window16(PHYSICS, a, v); };
    // Stick half-angle 0-71 to direction 0-15.
    for (int h = 0; h < 72; ++h) b(static_cast<u16>(0x6000 + h), static_cast<u8>((h * 16 + 36) / 72 % 16));
    // Direction vectors of every surface index: level, along the direction; no pull.
    for (int i = 0; i < 672; ++i) {
        double a = 2 * 3.14159265358979 * (i & 15) / 16;
        w(static_cast<u16>(0x6048 + 2 * i), static_cast<u16>(std::lround(0x4000 * std::cos(a))));
        w(static_cast<u16>(0x6588 + 2 * i), static_cast<u16>(std::lround(-0x4000 * std::sin(a))));
        w(static_cast<u16>(0x6AC8 + 2 * i), 0);
        b(static_cast<u16>(0x7668 + i), 0);
    }
    // Take-off keeps three quarters of the speed; the ground point does not climb.
    for (int i = 0; i < 544; ++i) {
        b(static_cast<u16>(0x7008 + i), 0xBF);
        w(static_cast<u16>(0x7228 + 2 * i), 0);
    }
    // Direction bitmap: a board 3-5 notches off the rolling direction lies across it.
    for (int n = 0; n < 256; n += 8) {
        u8 bits = 0;
        for (int k = 0; k < 8; ++k) {
            int diff = ((n + k) / 16 - (n + k) % 16) & 15;
            if ((diff >= 3 && diff <= 5) || (diff >= 11 && diff <= 13)) bits = static_cast<u8>(bits | 1 << k);
        }
        b(static_cast<u16>(0x7988 + n / 8), bits);
    }
    for (int i = 0; i < 32; ++i) w(static_cast<u16>(0x7BE8 + 2 * i), 1400);  // surface speed limits
    for (int k = 0; k < 4; ++k) {
        w(static_cast<u16>(0x7C80 + 2 * k), 160);             // kick power
        w(static_cast<u16>(0x7C88 + 2 * k), PLAY_TOP_SPEED);  // top speed
        w(static_cast<u16>(0x7C90 + 2 * k), 600);             // impact limit
        w(static_cast<u16>(0x7C98 + 2 * k), static_cast<u16>(-400));  // lowest vertical speed that lands
        b(static_cast<u16>(0x7CA0 + k), PLAY_SPIN_RATE);      // spin threshold and rate
        b(static_cast<u16>(0x7CAC + k), PLAY_GETUP_FRAMES);   // get-up time
        b(static_cast<u16>(0x7C64 + k), 4);                   // friction
    }
    for (int c = 0; c < 16; ++c) {
        b(static_cast<u16>(0x7CB0 + c), 0);   // slow-speed kick bonus
        b(static_cast<u16>(0x7CC0 + c), 32);  // turn counter step
    }
    for (int l = 0; l < 8; ++l) b(static_cast<u16>(0x7CD0 + l), 64);  // height step toward the ground level
}

void phase_tables(ProgramImage& image) {
    for (size_t p = 0; p < std::size(PHASE_HANDLERS); ++p)
        image.fixed16(static_cast<u16>(0xFE54 + 2 * p), static_cast<u16>(PHASE_HANDLERS[p] - 0xE448));
    for (int c = 0; c < 16; ++c) image.fixed8(static_cast<u16>(0xFE3E + c), 4);  // push-off step times
}

void landing_tables(ProgramImage& image) {
    auto b = [&](u16 a, u8 v) { image.window8(SCORES, a, v); };
    for (int i = 0; i < 8; ++i) b(static_cast<u16>(0x4599 + i), static_cast<u8>(2 * i));  // spin
    for (int u = 0; u < 16; ++u) {
        b(static_cast<u16>(0x45A1 + u), static_cast<u8>(u < 2 ? 1 : u));  // air time
        b(static_cast<u16>(0x45B1 + u), 0);                                // hazard jumps
        b(static_cast<u16>(0x45C1 + u), 0);                                // drop
    }
    // Result by sum, the same in the fresh and the worn rows: the sum, at most 9.
    for (int row = 0; row < 3; ++row)
        for (int s = 0; s < 40; ++s) b(static_cast<u16>(0x45D1 + 40 * row + s), static_cast<u8>(std::min(9, s)));
    for (int step = 0; step < 16; ++step) b(static_cast<u16>(0x4649 + step), 8);  // fresh landings before a refill
    for (size_t r = 0; r < std::size(PLAY_POINTS); ++r)
        image.fixed16(static_cast<u16>(0xFCFC + 2 * r), static_cast<u16>(PLAY_POINTS[r]));
}

}  // namespace

void place_play_tables(RomSet& rom) {
    ProgramImage image(rom);
    physics_page(image);
    phase_tables(image);
    landing_tables(image);
    for (size_t e = 0; e < std::size(EVENT_HANDLERS); ++e)
        image.window16(0x3800, static_cast<u16>(0x55AC + 2 * e), static_cast<u16>(EVENT_HANDLERS[e] - 0x539E));
    // Tile events (second terrain table, bank 0x0C00): the town's gate and entrance tiles.
    image.window8(0x0C00, static_cast<u16>(0x6000 + PLAY_GATE_TILE), 1);
    image.window8(0x0C00, static_cast<u16>(0x6000 + PLAY_ENTRANCE_TILE), 20);
}

}  // namespace testsupport
