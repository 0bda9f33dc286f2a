// A whole synthetic ROM set the real main and sound programs run on from power-on: the level
// world of LevelWorld, the main program's fixed tables (interrupt vector lists, main-loop jobs,
// RAM-test pages), the text world's fonts and string tables, the sound program's service,
// player and system tables, the default EEPROM image, and ROM checksums that pass both
// programs' ROM checks. Written as a ROM folder the game's loader reads.
//
//   testsupport::GameWorld w;
//   w.write_folder(dir + "/Game", err);
#pragma once

#include "support/level_world.h"

#include <string>

namespace testsupport {

struct GameWorld {
    static constexpr u16 SELFTEST_STRINGS = 0x5C04;  // the self-test's string table (page 0x2000)

    LevelWorld levels;
    RomSet& rom = levels.rom;

    GameWorld();
    GameWorld(GameWorld const&) = delete;
    GameWorld& operator=(GameWorld const&) = delete;

    // The 37 files into `dir` (created when missing).
    bool write_folder(std::string const& dir, std::string& err) const;
};

}  // namespace testsupport
