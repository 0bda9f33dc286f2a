// Level mods of the mods folder that change the same level: the shipped program on the synthetic
// world names the mod whose levels a later one replaced, in the start's warning.
#include "whole_game_fixture.h"

#include "data/leveldata.h"

namespace {

using namespace wholegame;

using WholeGameMods = WholeGame;

// One mod edits the town and park 2, a later one park 2 alone (each built as the level editor
// builds them): the later file wins park 2, the town keeps the first mod's edit, and the warning
// says so with both names; a --mod file over the folder's is named the same way.
TEST_F(WholeGameMods, ALaterModThatReplacesLevelsIsNamedWithThem) {
    auto mod = [&](std::vector<int> const& levels, u16 flip) {
        LevelSet set;
        std::string err, report;
        EXPECT_TRUE(set.load(world->rom, err)) << err;
        for (int level : levels)
            for (LevelMap& m : set.maps)
                if (m.level == level) {
                    m.blocks[0].top.tiles[0] = static_cast<u16>(m.blocks[0].top.tiles[0] ^ flip);
                    m.blocks[0].edited = m.edited = true;
                    break;
                }
        ModPatch p = set.build_patch(world->rom, report);
        EXPECT_FALSE(p.chunks.empty()) << report;
        return p;
    };
    fs::create_directories(bin + "/mods");
    ASSERT_TRUE(mod({0, 2}, 0x0155).save(bin + "/mods/town and park.kyxmod"));
    ASSERT_TRUE(mod({2}, 0x0101).save(bin + "/mods/tweak.kyxmod"));
    ASSERT_TRUE(mod({0}, 0x0110).save(dir.file("town.kyxmod")));
    GameRun r = run("10 quit\n", false, {"--mod", "town.kyxmod"});
    expect_clean(r);
    EXPECT_NE(r.err.find("level mod loaded: town and park.kyxmod"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("and the later one's levels win:\n"
                         "  tweak.kyxmod replaces Park 2 of town and park.kyxmod\n"
                         "  town.kyxmod replaces Vantown of town and park.kyxmod\n"),
              std::string::npos)
        << r.err;
}

}  // namespace
