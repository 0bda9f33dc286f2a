// A whole synthetic ROM set the real main and sound programs run on from power-on: the levels
// of LevelWorld laid out as the ROM lays its levels, with the picture screens 6 and 7 as the
// game shows them (game_world_levels.h), the main program's fixed tables (interrupt vector
// lists, main-loop jobs, RAM-test pages), the text world's fonts and string tables, the map
// objects of the town and of park 1 with their places (game_world_map.h), the sound program's
// service, player and system tables, the default EEPROM image, and ROM checksums that pass both
// programs' ROM checks. Written as a ROM folder the game's loader reads.
//
// Text-script command words (low byte L, high byte H) by the world's dispatch tables:
//   L < 0x80   string L: H 0 large, 1 small, 2 + medal, 3 + area, 4 + parks_state,
//              5 + byte 0x0261, 6 random pair, 7 alternate pair
//   L >= 0x80  number: 0x80 word 0x0F38, 0x81-0x84 park level of park L - 0x81, 0x85 medal
//              value, 0x86 park table byte, 0x87 credits, 0x88 park level, 0x89 player + 1,
//              0x8A 2 - player, 0x8B 0, 0x8C score threshold, 0x8D-0x92 player byte 0x01CE + L;
//              H & 7 the format: 0 digit, 1 glyph + 3 digits, 2 four digits, 3 two digits,
//              4 score, 5 score2, 6 small digit, 7 five digits (H < 8: a position word follows)
//
//   testsupport::GameWorld w;
//   w.write_folder(dir + "/Game", err);
#pragma once

#include "support/level_world.h"

#include <string>

namespace testsupport {

struct GameWorld {
    static constexpr u16 SELFTEST_STRINGS = 0x5C04;  // the self-test's string table (page 0x2000)
    // Pen p of every text colour group: 0 black, 1 white, 2 yellow, 3 cyan (RRRR GGGG BBBB IIII).
    static constexpr u16 TEXT_PENS[4] = {0x0000, 0xFFFF, 0xFF0F, 0x0FFF};

    LevelWorld levels;
    RomSet& rom = levels.rom;

    GameWorld();
    GameWorld(GameWorld const&) = delete;
    GameWorld& operator=(GameWorld const&) = delete;

    // The 37 files into `dir` (created when missing).
    bool write_folder(std::string const& dir, std::string& err) const;
};

}  // namespace testsupport
