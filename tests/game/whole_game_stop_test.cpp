// The machine's stop as the user meets it: the shipped program on the synthetic world, stopped by
// a 30-byte level mod that writes 0xFFFF over the first run-mode offset of the map-block decoder
// (image offset 0xFF02, an offset from F:E9CA), so that its computed jump lands on the odd address
// E9C9 (the mod left in the mods folder, or started by the level editor's play test); by random
// bytes in a main-program file of the ROM set; and by a sound program whose reset vector points
// where it has no routine.
#include "whole_game_fixture.h"

#include "data/leveldata.h"

#include <random>

namespace {

using namespace wholegame;

// Long after the stop, which comes when the first map block is drawn.
constexpr char const* QUIT_LATE = "3000 quit\n";

struct WholeGameStop : WholeGame {
    // The EEPROM file of every stopped run: the world's image with other bytes in its erased
    // cells (0x00B0-0x015F), which the game neither reads nor writes before the stop, so the
    // machine holds them when it stops.
    std::vector<u8> eeprom = [] {
        std::vector<u8> bytes = world->rom.eeprom;
        std::mt19937 random(56);
        for (size_t i = 0xB0; i < 0x160; ++i) bytes[i] = static_cast<u8>(random());
        return bytes;
    }();

    static bool has(GameRun const& r, std::string const& text) { return r.err.find(text) != std::string::npos; }

    // A run in the settings folder as it stands, with the EEPROM file laid in.
    GameRun stopped_run(std::vector<std::string> const& args = {}) {
        EXPECT_TRUE(testsupport::write_bytes(prefs + "kyx.eeprom", eeprom));
        return run(QUIT_LATE, true, args);
    }

    // The stop of `program` as the user is told it, with no fatal line, the ROM set named, and
    // the EEPROM file saved as the machine held it.
    void expect_stop(GameRun const& r, std::string const& program) const {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(has(r, "The game stopped: the " + program + " program reached ")) << r.err;
        EXPECT_TRUE(has(r, "ROM set in '" + bin + "/Game' may be damaged or of another version")) << r.err;
        EXPECT_TRUE(has(r, "The scores and settings the game keeps were saved to " + prefs + "kyx.eeprom.\n")) << r.err;
        EXPECT_FALSE(has(r, "FATAL")) << r.err;
        EXPECT_EQ(r.eeprom, eeprom);
    }

    void write_mod(std::string const& path, std::vector<std::string> const& chunks) const {
        std::vector<std::string> args{"write", path, "kyxMOD01", "90000", "a0006000", std::to_string(chunks.size())};
        args.insert(args.end(), chunks.begin(), chunks.end());
        ASSERT_EQ(testsupport::run_python("data/kyxmod.py", args), 0);
    }
};

TEST_F(WholeGameStop, AModInTheModsFolderIsNamedWithTheWayToStartWithoutIt) {
    fs::create_directories(bin + "/mods");
    write_mod(bin + "/mods/stop.kyxmod", {"ff02:2:ffff"});
    ASSERT_EQ(fs::file_size(bin + "/mods/stop.kyxmod"), 30u);
    GameRun r = stopped_run();
    expect_stop(r, "main");
    EXPECT_TRUE(has(r, "It started with these level mods, which may have caused the stop:\n  stop.kyxmod (mods folder)\n"))
        << r.err;
    EXPECT_TRUE(has(r, "kyxride --no-mods starts the game without the mods of the mods folder.")) << r.err;
    EXPECT_TRUE(has(r, "\nOtherwise the ROM set in")) << r.err;
    // The same start without the folder's mods plays on.
    expect_clean(run(QUIT_LATE, false, {"--no-mods"}));
}

// The level editor starts the game with --no-mods --mod and the play-test file of the settings
// folder: the message names it as the play test and names the level the edits change.
TEST_F(WholeGameStop, ThePlayTestNamesItsEditsAndTheLevelsTheyChange) {
    LevelSet levels;
    std::string err, report;
    ASSERT_TRUE(levels.load(world->rom, err)) << err;
    LevelMap& town = levels.maps[0];
    ASSERT_EQ(town.name, "Vantown");
    town.blocks[0].top.tiles[0] = static_cast<u16>(town.blocks[0].top.tiles[0] ^ 0x0155);
    town.blocks[0].edited = town.edited = true;
    ModPatch patch = levels.build_patch(world->rom, report);
    ASSERT_FALSE(patch.chunks.empty()) << report;
    patch.chunks.push_back({0xFF02, {0xFF, 0xFF}});
    fs::remove_all(data);
    fs::create_directories(prefs);
    std::string mod = prefs + "playtest.kyxmod";
    ASSERT_TRUE(patch.save(mod));
    GameRun r = stopped_run({"--no-mods", "--mod", mod});
    expect_stop(r, "main");
    EXPECT_TRUE(has(r, "  " + mod + " (the level editor's play test of your edits)\nThey change Vantown.\n")) << r.err;
    EXPECT_TRUE(has(r, "Change or revert the edited levels in the level editor, then play-test again.")) << r.err;
    EXPECT_FALSE(has(r, "--no-mods starts")) << r.err;  // the play test starts without the folder's mods
}

// A dump of the right size holding other bytes: the stop names the ROM set, and no mods.
TEST_F(WholeGameStop, ADamagedMainProgramFileNamesTheRomSet) {
    std::vector<u8> junk(0x10000);
    std::mt19937 random(1);
    for (u8& b : junk) b = static_cast<u8>(random());
    ASSERT_TRUE(testsupport::write_bytes(bin + "/Game/804213-3128.6fh", junk));
    GameRun r = stopped_run();
    expect_stop(r, "main");
    EXPECT_TRUE(has(r, ".\n\nThe ROM set in '")) << r.err;
    EXPECT_FALSE(has(r, "level mods")) << r.err;
}

// Mods change only the main program: a stop of the sound program does not name them.
TEST_F(WholeGameStop, ASoundProgramStopLeavesTheModsUnnamed) {
    std::vector<u8> file = testsupport::read_bytes(bin + "/Game/804213-2136.2cd");
    ASSERT_EQ(file.size(), 0x4000u);
    file[0x3FFC] = 0x67;  // the reset vector at FFFC: 4567
    file[0x3FFD] = 0x45;
    ASSERT_TRUE(testsupport::write_bytes(bin + "/Game/804213-2136.2cd", file));
    fs::create_directories(bin + "/mods");
    write_mod(bin + "/mods/empty.kyxmod", {});
    GameRun r = stopped_run();
    expect_stop(r, "sound");
    EXPECT_TRUE(has(r, "The game stopped: the sound program reached 4567, which is not the start of a rewritten "
                       "routine.\n\nThe ROM set in '"))
        << r.err;
    EXPECT_FALSE(has(r, "empty.kyxmod (mods folder)")) << r.err;
    EXPECT_TRUE(has(r, "level mod loaded: empty.kyxmod")) << r.err;
}

}  // namespace
