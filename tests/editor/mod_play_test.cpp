// Level mods as the user makes and plays them: edits made through the editor's own operations
// on GameWorld and saved as a mod file, which the game core then plays from power-on, applied
// as the game applies its mods folder (the patch bases included). The tile codes of the last
// frame are compared with those of the unmodded world: a mod that changes nothing draws exactly
// the same, and a one-tile edit changes only that tile, in every cell of the block on screen.
#include "editor/editor.h"
#include "runtime/nativemachine.h"
#include "runtime/t11rt.h"
#include "support/files.h"
#include "support/game_world.h"

#include "data/leveldata.h"

#include <gtest/gtest.h>

namespace {

constexpr u16 LEVEL = 0x0F59;

// A one-player game of GameWorld: two coins, the start, two kicks that roll the skater along
// the town's row (the whole-game suites' rolling start); with `park` a jump whose landing earns
// the ticket that opens the gate into park 2, and a kick there.
constexpr int TOWN_FRAMES = 2200, PARK_FRAMES = 2400;

struct Frame {
    std::vector<u16> codes;  // playfield tile code per pixel
    int level = -1;
    int tile_bank = 0;       // the playfield's first tile bank
};

Frame play(RomSet const& rom, bool park) {
    NativeMachine m(rom);
    m.reset();
    m.board.chips->output_enabled = false;
    m.board.record_tile_codes = true;
    Inputs& in = m.board.inputs;
    int const frames = park ? PARK_FRAMES : TOWN_FRAMES;
    for (int f = 0; f < frames; ++f) {
        auto held = [f](int from, int to) { return f >= from && f < to; };
        in.coin1 = held(700, 712) || held(730, 742);
        in.button1 = held(950, 960) || held(1960, 1965) || held(1980, 1985) || (park && held(2320, 2325));
        in.button2 = park && held(2000, 2010);
        m.run_frame();
    }
    return {m.board.tile_codes, m.board.main_ram[LEVEL], m.board.tile_banks[0]};
}

// One edit: in the map of `level`, the block at ROM pointer `pointer` (or block 0) gets `word`
// at tile (tx, ty), or has a tile painted and its old word painted back.
struct Edit {
    char const* what;
    int level;
    int pointer;  // -1: block 0
    int tx, ty;
    int word;     // -1: no-op
};

class ModPlay : public testing::Test {
protected:
    static inline testsupport::GameWorld* world = nullptr;
    static inline Frame* town = nullptr;  // the unmodded runs
    static inline Frame* park = nullptr;

    static void SetUpTestSuite() {
        world = new testsupport::GameWorld;
        town = new Frame(play(world->rom, false));
        park = new Frame(play(world->rom, true));
    }
    static void TearDownTestSuite() {
        delete town;
        delete park;
        delete world;
        town = park = nullptr;
        world = nullptr;
    }

    // Makes the edit in a fresh editor, saves it into a mods folder and plays that folder as
    // the game does; the patch bases are put back afterwards.
    Frame play_edit(Edit const& e, u16& old) {
        Editor ed;
        ed.rom = world->rom;
        std::string err;
        EXPECT_TRUE(ed.load_rom(err)) << err;
        int map = -1;
        for (size_t i = 0; i < ed.levels.maps.size(); ++i)
            if (ed.levels.maps[i].level == e.level && map < 0) map = static_cast<int>(i);
        if (map < 0) {
            ADD_FAILURE() << e.what << ": no map of level " << e.level;
            return {};
        }
        ed.choose_map(map);
        std::vector<LevelBlock> const& blocks = ed.current_map().blocks;
        ed.selected_block = 0;
        for (size_t b = 0; b < blocks.size(); ++b)
            if (blocks[b].pointer == e.pointer) ed.selected_block = static_cast<int>(b);
        LevelBlock const& block = blocks[size_t(ed.selected_block)];
        EXPECT_TRUE(e.pointer < 0 || block.pointer == e.pointer) << e.what;
        old = (e.ty < 8 ? block.top : block.bottom).tiles[size_t((e.ty & 7) * 16 + e.tx)];
        ed.push_undo();
        ed.brush_tile = static_cast<u16>(e.word < 0 ? old ^ 0x0101 : e.word);
        EXPECT_TRUE(ed.block_paint_tile(e.tx, e.ty)) << e.what;
        if (e.word < 0) {
            ed.brush_tile = old;
            EXPECT_TRUE(ed.block_paint_tile(e.tx, e.ty)) << e.what;
        }
        testsupport::TempDir dir;
        std::string mods = dir.file("mods");
        EXPECT_TRUE(ed.save_mod(mods + "/edit.kyxmod", err)) << e.what << ": " << err;
        EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;

        RomSet rom = world->rom;
        std::string errors;
        u16 const alt = t11rt::g_patch_town_alt_base, odd = t11rt::g_patch_park_odd_base;
        EXPECT_EQ(apply_mod_folder(rom, mods, errors), std::vector<std::string>{"edit.kyxmod"}) << errors;
        Frame f = play(rom, e.level != 0);
        t11rt::g_patch_town_alt_base = alt;
        t11rt::g_patch_park_odd_base = odd;
        return f;
    }
};

// The park the ticket opens is level 2; its block P7 (pointer 0x0E10) is the only one whose
// bottom ramp reaches the word 0x03EF. The town's block B (pointer 0x0200) counts its top half
// up in steps of 3 from 0x0820: the word at tile (5, 0) is B's alone. The painted word 0x00AB
// is drawn by no block of either level.
TEST_F(ModPlay, EditorModsDrawInTheGameAsEdited) {
    Edit const edits[] = {
        {"town, block 0 painted and painted back", 0, -1, 0, 0, -1},
        {"park 2, block 0 painted and painted back", 2, -1, 0, 0, -1},
        {"town, one tile of block B", 0, 0x0200, 5, 0, 0x00AB},
        {"park 2, one tile of block P7", 2, 0x0E10, 15, 15, 0x00AB},
    };
    for (Edit const& e : edits) {
        SCOPED_TRACE(e.what);
        Frame const& ref = e.level == 0 ? *town : *park;
        ASSERT_EQ(ref.level, e.level);
        u16 old = 0;
        Frame got = play_edit(e, old);
        ASSERT_EQ(got.level, e.level);
        ASSERT_EQ(got.codes.size(), ref.codes.size());
        auto code = [&](u16 word) { return static_cast<u16>(((ref.tile_bank << 10) | (word & 0x3FF)) & 0x1FFF); };
        // A no-op changes nothing; an edit puts the painted word where the old one was drawn.
        size_t differ = 0, painted = 0, wrong = 0;
        for (size_t i = 0; i < ref.codes.size(); ++i) {
            differ += got.codes[i] != ref.codes[i];
            bool at_tile = e.word >= 0 && ref.codes[i] == code(old);
            painted += at_tile;
            wrong += got.codes[i] != (at_tile ? code(static_cast<u16>(e.word)) : ref.codes[i]);
        }
        EXPECT_EQ(wrong, 0u) << differ << " of " << ref.codes.size() << " tile codes differ; the old word was drawn at "
                             << painted;
        if (e.word >= 0) {
            EXPECT_GE(painted, 64u);  // at least one whole tile of the block is on screen
        }
    }
}

}  // namespace
