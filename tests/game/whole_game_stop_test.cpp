// A level mod that makes the machine stop: the shipped program on the synthetic world with a
// 30-byte mod that writes 0xFFFF over the first run-mode offset of the map-block decoder (image
// offset 0xFF02, an offset from F:E9CA), so that its computed jump lands on the odd address
// E9C9; the mod left in the mods folder, or started by the level editor's play test.
#include "whole_game_fixture.h"

#include "data/leveldata.h"

namespace {

using namespace wholegame;

// Long after the stop, which comes when the first map block is drawn.
constexpr char const* QUIT_LATE = "3000 quit\n";

struct WholeGameStop : WholeGame {
    static bool has(GameRun const& r, std::string const& text) { return r.err.find(text) != std::string::npos; }

    // The stop as the user is told it, with no fatal line and the EEPROM file saved.
    static void expect_stop(GameRun const& r) {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(has(r, "The game stopped: the main program reached code that is neither rewritten nor translated "
                           "at PC="))
            << r.err;
        EXPECT_FALSE(has(r, "FATAL")) << r.err;
        EXPECT_EQ(r.eeprom.size(), 512u);
    }
};

TEST_F(WholeGameStop, AModInTheModsFolderIsNamedWithTheWayToStartWithoutIt) {
    fs::create_directories(bin + "/mods");
    ASSERT_EQ(testsupport::run_python("data/kyxmod.py",
                                      {"write", bin + "/mods/stop.kyxmod", "kyxMOD01", "90000", "a0006000", "1", "ff02:2:ffff"}),
              0);
    ASSERT_EQ(fs::file_size(bin + "/mods/stop.kyxmod"), 30u);
    GameRun r = run(QUIT_LATE);
    expect_stop(r);
    EXPECT_TRUE(has(r, "  stop.kyxmod (mods folder)\n")) << r.err;
    EXPECT_TRUE(has(r, "kyxride --no-mods starts the game without the mods of the mods folder.")) << r.err;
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
    GameRun r = run(QUIT_LATE, true, {"--no-mods", "--mod", mod});
    expect_stop(r);
    EXPECT_TRUE(has(r, "  " + mod + " (the level editor's play test of your edits)\nThey change Vantown.\n")) << r.err;
    EXPECT_TRUE(has(r, "Change or revert the edited levels in the level editor, then play-test again.")) << r.err;
    EXPECT_FALSE(has(r, "--no-mods starts")) << r.err;  // the play test starts without the folder's mods
}

}  // namespace
