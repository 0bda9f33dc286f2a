// Level mods as the user makes and plays them: edits made through the editor's own operations
// on GameWorld and saved as a mod file, which the game is then given as it applies its mods
// folder (the patch bases included).
//   - The whole game plays from power-on; the tile codes of the last frame are compared with
//     those of the unmodded world.
//   - The map view routines alone (init_map_view, then draw_map_strip after every move of the
//     scroll) are walked over every row and column the view reaches, in the town through its
//     wrap both ways and over the rows it reads above the grid, in every layout of every park
//     and on the picture screens with the screen against each edge of the map (where the view
//     draws the cells beyond it), and on the picture screens from the views the game shows them
//     from; the playfield and the zone table after every move are compared with the unmodded
//     walk.
// A mod that changes nothing draws exactly the same, and a one-tile edit changes only that
// tile, in every cell of the block on screen.
#include "editor/editor.h"
#include "logic/ram_map.h"
#include "runtime/nativemachine.h"
#include "runtime/t11rt.h"
#include "support/files.h"
#include "support/game_world.h"
#include "support/game_world_levels.h"
#include "support/level_builder.h"
#include "support/logic_harness.h"
#include "support/main_image.h"

#include "data/leveldata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <set>

namespace {

constexpr u16 LEVEL = 0x0F59;

// A one-player game of GameWorld: two coins, the start, two kicks that roll the skater along
// the town's row (the whole-game suites' rolling start); with `park` a jump whose landing earns
// the ticket that opens the gate into park 2, and a kick there.
constexpr int TOWN_FRAMES = 2200, PARK_FRAMES = 2400;

// A ROM set as the game runs it: the main image and the two patch bases, which the game sets
// from the mods it applies and the map-block decoder reads.
struct Game {
    RomSet rom;
    u16 town_alt_base = 0x6000, park_odd_base = 0xA000;
};

// The game's patch bases for as long as it lives.
class Bases {
public:
    explicit Bases(Game const& g) {
        t11rt::g_patch_town_alt_base = g.town_alt_base;
        t11rt::g_patch_park_odd_base = g.park_odd_base;
    }
    ~Bases() {
        t11rt::g_patch_town_alt_base = alt_;
        t11rt::g_patch_park_odd_base = odd_;
    }
    Bases(Bases const&) = delete;
    Bases& operator=(Bases const&) = delete;

private:
    u16 alt_ = t11rt::g_patch_town_alt_base, odd_ = t11rt::g_patch_park_odd_base;
};

struct Frame {
    std::vector<u16> codes;  // playfield tile code per pixel
    int level = -1;
    int tile_bank = 0;       // the playfield's first tile bank
};

// The game's inputs at frame f.
void hold(Inputs& in, int f, bool park) {
    auto held = [f](int from, int to) { return f >= from && f < to; };
    in.coin1 = held(700, 712) || held(730, 742);
    in.button1 = held(950, 960) || held(1960, 1965) || held(1980, 1985) || (park && held(2320, 2325));
    in.button2 = park && held(2000, 2010);
}

Frame play(Game const& game, bool park) {
    Bases bases(game);
    NativeMachine m(game.rom);
    m.reset();
    m.board.chips->output_enabled = false;
    m.board.record_tile_codes = true;
    int const frames = park ? PARK_FRAMES : TOWN_FRAMES;
    for (int f = 0; f < frames; ++f) {
        hold(m.board.inputs, f, park);
        m.run_frame();
    }
    return {m.board.tile_codes, m.board.main_ram[LEVEL], m.board.tile_banks[0]};
}

// The game after a frame: where the main CPU stands (PC, SP, PSW, the returns its routines
// await, the cycles its last slice ran over), all of main RAM, and a hash of the video memories.
struct Moment {
    u16 pc = 0, sp = 0;
    u8 psw = 0;
    s64 overrun = 0;
    std::vector<u16> awaited;
    std::array<u8, 0x1000> ram{};
    u64 video = 0;
};

u64 hash_words(u64 h, u16 const* words, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ words[i]) * 0x100000001B3ull;
    return h;
}

// The whole game from power-on with the inputs of a play with a park turn, frame by frame.
std::vector<Moment> course(Game const& game) {
    Bases bases(game);
    NativeMachine m(game.rom);
    m.reset();
    m.board.chips->output_enabled = false;
    std::vector<Moment> out(PARK_FRAMES);
    for (int f = 0; f < PARK_FRAMES; ++f) {
        hold(m.board.inputs, f, true);
        m.run_frame();
        Moment& o = out[size_t(f)];
        o.pc = t11rt::T.r[t11rt::PC];
        o.sp = t11rt::T.r[t11rt::SP];
        o.psw = t11rt::T.psw;
        o.overrun = m.slice_carry;
        for (int i = 0; i < std::min(t11rt::shadow_top, 256); ++i) o.awaited.push_back(t11rt::shadow[i]);
        std::copy(m.board.main_ram, m.board.main_ram + 0x1000, o.ram.begin());
        Board const& b = m.board;
        u64 h = hash_words(0xCBF29CE484222325ull, &b.playfield_ram[0][0], 2 * 0x1000);
        h = hash_words(h, b.mo_ram, std::size(b.mo_ram));
        h = hash_words(h, b.alpha_ram, std::size(b.alpha_ram));
        o.video = hash_words(h, b.palette_ram, std::size(b.palette_ram));
    }
    return out;
}

// The levels of a ROM set as the game's decoder reads them with its bases.
LevelSet decoded(Game const& game) {
    LevelSet levels;
    levels.town_alt_bank = game.town_alt_base;
    levels.park_odd_bank = game.park_odd_base;
    std::string err;
    EXPECT_TRUE(levels.load(game.rom, err)) << err;
    return levels;
}

// The block pointer of every cell of two ROM sets' grids, the one's beside the other's: what the
// decoder takes for that cell in a run on each.
using PointerPairs = std::set<std::pair<u16, u16>>;

PointerPairs block_pointers(Game const& was, Game const& now) {
    LevelSet const a = decoded(was), b = decoded(now);
    auto pointer = [](LevelMap const& m, size_t c) {
        int const i = m.cells[c];
        return i >= 0 && i < static_cast<int>(m.blocks.size()) ? m.blocks[size_t(i)].pointer : u16(0xFFFF);
    };
    PointerPairs out;
    EXPECT_EQ(a.maps.size(), b.maps.size());
    for (size_t m = 0; m < a.maps.size() && m < b.maps.size(); ++m) {
        EXPECT_EQ(a.maps[m].cells.size(), b.maps[m].cells.size()) << a.maps[m].name;
        for (size_t c = 0; c < a.maps[m].cells.size() && c < b.maps[m].cells.size(); ++c)
            out.insert({pointer(a.maps[m], c), pointer(b.maps[m], c)});
    }
    return out;
}

// Where two runs keep their block data: what may differ in a word of RAM that tells where that
// data lies, in the copies of the bank registers and on the stack (the decoder's frame and the
// registers of the routines it interrupted): a bank value (the ROM's pages have bits 0-9 of
// their bank words clear, a mod's spaces 1-10), the block pointers of one cell in the two runs
// or half of both (shifted right once), or an address in the windows.
struct BlocksLie {
    PointerPairs pointers;

    bool tells(u16 address, u16 a, u16 b) const {
        namespace ram = logic::ram;
        bool const bank_copy = address == ram::bank_a_copy || address == ram::bank_b_copy;
        bool const on_stack = address >= ram::stack && address < ram::stack + ram::stack.size();
        bool const bank = (a & 0x3FF) == 0 && (b & 0x3FF) >= 1 && (b & 0x3FF) <= 10;
        bool const pointer = std::any_of(pointers.begin(), pointers.end(), [a, b](std::pair<u16, u16> p) {
            return (p.first == a && p.second == b) || (p.first >> 1 == a && p.second >> 1 == b);
        });
        bool const window = a >= 0x4000 && a < 0x8000 && b >= 0x4000 && b < 0x8000;
        return (bank_copy && bank) || (on_stack && (bank || pointer || window));
    }
};

// Where a run parts from another: the first frame that differs and how, or frame -1.
struct Parting {
    int frame = -1;
    std::string what;
};

std::ostream& operator<<(std::ostream& os, Parting const& p) {
    if (p.frame < 0) return os << "the runs never part";
    return os << "the runs part at frame " << p.frame << ": " << p.what;
}

Parting parting(std::vector<Moment> const& ref, std::vector<Moment> const& got, BlocksLie const& lie) {
    auto hex = [](unsigned v) {
        char s[8];
        std::snprintf(s, sizeof s, "%04X", v);
        return std::string(s);
    };
    for (size_t f = 0; f < ref.size() && f < got.size(); ++f) {
        Moment const& a = ref[f];
        Moment const& b = got[f];
        std::string what;
        if (a.pc != b.pc || a.sp != b.sp || a.psw != b.psw)
            what = "PC " + hex(a.pc) + " SP " + hex(a.sp) + " / PC " + hex(b.pc) + " SP " + hex(b.sp);
        else if (a.overrun != b.overrun)
            what = "the last slice ran over by " + std::to_string(a.overrun) + " / " + std::to_string(b.overrun) +
                   " cycles";
        else if (a.awaited != b.awaited)
            what = "other returns awaited";
        for (u16 i = 0; i < 0x1000 && what.empty(); i += 2) {
            u16 was = static_cast<u16>(a.ram[i] | a.ram[i + 1] << 8), now = static_cast<u16>(b.ram[i] | b.ram[i + 1] << 8);
            if (was != now && !lie.tells(i, was, now))
                what = "RAM " + hex(i) + " holds " + hex(was) + " / " + hex(now);
        }
        if (what.empty() && a.video != b.video) what = "the video memories differ";
        if (!what.empty()) return {static_cast<int>(f), what};
    }
    return {};
}

// The words of RAM in which two runs may differ as the mod runs below find them: a stack word
// holding the pointers of one cell's block in the two runs (town block B, 0x0010, made unique at
// 0x018E), whole or halved (0x0008 / 0x00C7, at 0x0164 in the decoder's frame), and only there.
TEST(ModPlayParting, OnlyThePointersOfOneCellMayDifferOnTheStack) {
    PointerPairs const b{{0x0010, 0x0010}, {0x0010, 0x018E}, {0x0031, 0x0031}};
    PointerPairs const apart{{0x0010, 0x0200}, {0x0300, 0x018E}};  // each word a pointer of its run
    struct Case {
        char const* what;
        u16 address, was, now;
        PointerPairs const* pointers;
        bool parts;
    } const cases[] = {
        {"one cell's pointers", 0x0138, 0x0010, 0x018E, &b, false},
        {"one cell's pointers halved", 0x0164, 0x0008, 0x00C7, &b, false},
        {"two cells' pointers", 0x0138, 0x0010, 0x018E, &apart, true},
        {"two cells' pointers halved", 0x0164, 0x0008, 0x00C7, &apart, true},
        {"the pointers the other way round", 0x0164, 0x00C7, 0x0008, &b, true},
        {"one cell's pointers halved off the stack", 0x0200, 0x0008, 0x00C7, &b, true},
    };
    for (Case const& c : cases) {
        std::vector<Moment> ref(2), got(2);
        for (Moment* m : {&ref[1], &got[1]}) {
            u16 const w = m == &ref[1] ? c.was : c.now;
            m->ram[c.address] = static_cast<u8>(w);
            m->ram[c.address + 1] = static_cast<u8>(w >> 8);
        }
        Parting const p = parting(ref, got, {*c.pointers});
        EXPECT_EQ(p.frame, c.parts ? 1 : -1) << c.what << ": " << p;
    }
}

// One edit: in the map of `level` (a park: its layout `layout`), the block at ROM pointer
// `pointer` (or block 0) gets `word` at tile (tx, ty), or has a tile painted and its old word
// painted back.
struct Edit {
    char const* what;
    int level;
    int pointer;  // -1: block 0
    int tx, ty;
    int word;     // -1: no-op
    int layout = 0;
};

// The map view walked by the routines alone: init_map_view with the level (and park layout),
// the leftmost drawn block column and the map row above the top drawn row, then moves of the
// scroll by whole column lines (128 pixels) and half-block row lines (64 pixels, down
// positive), draw_map_strip called after each until nothing is pending.
struct Walk {
    std::string what;
    int level = 0, layout = 0;
    int column = 0, row = 0;
    std::vector<std::pair<int, int>> moves;
};

// The playfield words, then the zone bytes, after init_map_view and after every move.
using Views = std::vector<std::vector<u16>>;

Views walk_view(Game const& game, Walk const& w) {
    namespace ram = logic::ram;
    constexpr u16 INIT_MAP_VIEW = 0x4000, DRAW_MAP_STRIP = 0x41CE;
    Bases bases(game);
    testsupport::LogicHarness h;
    h.rom.main_rom = game.rom.main_rom;
    // Park layout k through the layout override k + 1, which the slot table sends to slot k.
    if (w.level >= 1 && w.level <= 4) h.rom.main_rom[0xFE8F + w.layout + 1] = static_cast<u8>(w.layout);
    h.machine->reset();
    Views out;
    auto keep = [&] {
        u16 const* field = &h.board().playfield_ram[0][0];
        std::vector<u16> v(field, field + 0x2000);
        for (int i = 0; i < 64; ++i) v.push_back(h.ram8(static_cast<u16>(ram::zone_table + i)));
        out.push_back(std::move(v));
    };
    t11rt::T.r[6] = 0x0F00;
    h.select_banks(0x1800, 0x3C00);
    h.set_ram8(ram::layout_override, static_cast<u8>(w.layout + 1));
    h.push_args({static_cast<u16>(w.level), static_cast<u16>(w.row + 4), static_cast<u16>(w.column)});
    EXPECT_TRUE(h.call(INIT_MAP_VIEW).finished) << w.what;
    keep();
    s64 sx = s64(w.column) * 0x2000 + 0x2000, sy = s64(w.row) * 0x2000 + 0x1000;
    for (auto [dx, dy] : w.moves) {
        sx += dx * 0x2000;
        sy += dy * 0x1000;
        h.set_ram16(ram::scroll_x, static_cast<u16>(sx));
        h.set_ram16(ram::scroll_y, static_cast<u16>(sy));
        bool settled = false;
        for (int n = 0; n < 4 && !settled; ++n) {
            t11rt::T.r[6] = 0x0F00;
            if (!h.call(DRAW_MAP_STRIP).finished) break;
            settled = h.ram8(ram::strip_left) == 0 && h.ram16(ram::strip_scroll_y) == static_cast<u16>(sy & 0xF000) &&
                      h.ram16(ram::strip_scroll_x) == static_cast<u16>(sx & 0xE000);
        }
        EXPECT_TRUE(settled) << w.what << ", move " << out.size();
        keep();
    }
    return out;
}

void repeat(Walk& w, int times, int dx, int dy) {
    for (int i = 0; i < times; ++i) w.moves.push_back({dx, dy});
}

// The town from row 8 at the top (the bottom drawn half-block row is row 11's bottom half): up a
// whole turn of the wrap (past the rows above the grid and through the wrap to row 23, ten cells
// left) and down again (through the wrap from row 23 to row 0, ten cells right), at the block
// columns 0, 6, ... 42; then, with the bottom drawn row at 1, left across the town, so that
// column strips climb into the rows above the grid. Last the screen at the town's left and
// right edges, where the view draws the column beyond: at the left with the bottom drawn row at
// row 0's top half (the cell left of the top row above the grid), at the right down to row 23
// (the cell right of the grid's last).
Walk town_walk() {
    Walk w{"town", 0, 0, 0, testsupport::START_ROW - 1, {}};
    for (int s = 0; s <= 42; s += 6) {
        repeat(w, 48, 0, -1);
        repeat(w, 48, 0, 1);
        if (s < 42) repeat(w, 6, 1, 0);
    }
    repeat(w, 20, 0, -1);
    repeat(w, 42, -1, 0);
    repeat(w, 20, 0, 1);
    repeat(w, 1, -1, 0);
    repeat(w, 23, 0, -1);
    repeat(w, 23, 0, 1);
    repeat(w, 44, 1, 0);
    repeat(w, 24, 0, 1);
    repeat(w, 24, 0, -1);
    return w;
}

// A map of width x height cells walked with the screen against each of its edges, where the
// view draws the cells beyond: from the top-left corner (leftmost drawn column -1, one
// half-block row up so that the top drawn row is row -1's bottom half) down until the bottom
// drawn row is the top half of the row below the map, six columns right, up again, and so on
// until the rightmost drawn column is the one right of the map.
Walk edge_walk(std::string what, int level, int layout, int width, int height) {
    Walk w{std::move(what), level, layout, -1, -1, {}};
    repeat(w, 1, 0, -1);
    for (int x = -1, dir = 1;; dir = -dir) {
        repeat(w, 2 * height - 6, 0, dir);
        if (x == width - 5) break;
        int to = std::min(x + 6, width - 5);
        repeat(w, to - x, 1, 0);
        x = to;
    }
    return w;
}

Walk park_walk(int park, int layout) {
    testsupport::ParkLayout const& l = testsupport::PARK_LAYOUTS[layout];
    return edge_walk("park " + std::to_string(park) + " layout " + std::to_string(layout + 1), park, layout, l.width,
                     l.height);
}

// How a walk on a modded world compares with the walk on the world: the words that differ,
// and those that differ from what the edit makes of the world's (`painted` where the world's
// holds `old`, else the world's; `old` < 0: the world's everywhere).
struct Compared {
    size_t views = 0, views_differ = 0, words = 0, differ = 0, wrong = 0, old_drawn = 0;
};

Compared compare(Views const& ref, Views const& got, int old, int painted) {
    Compared c;
    if (got.size() != ref.size()) {  // a walk that broke off
        c.differ = c.wrong = 1;
        return c;
    }
    c.views = ref.size();
    for (size_t v = 0; v < ref.size(); ++v) {
        c.views_differ += got[v] != ref[v];
        for (size_t i = 0; i < ref[v].size(); ++i) {
            bool at_old = i < 0x2000 && old >= 0 && ref[v][i] == old;
            c.old_drawn += at_old;
            c.differ += got[v][i] != ref[v][i];
            c.wrong += got[v][i] != (at_old ? painted : ref[v][i]);
            ++c.words;
        }
    }
    return c;
}

std::ostream& operator<<(std::ostream& os, Compared const& c) {
    return os << c.differ << " of " << c.words << " words differ in " << c.views_differ << " of " << c.views << " views ("
              << c.wrong << " not as edited); the old word was drawn " << c.old_drawn << " times";
}

class ModPlay : public testing::Test {
protected:
    static inline testsupport::GameWorld* world = nullptr;
    static inline Game* unmodded = nullptr;
    static inline Frame* town = nullptr;  // the unmodded runs
    static inline Frame* park = nullptr;

    static void SetUpTestSuite() {
        world = new testsupport::GameWorld;
        unmodded = new Game{world->rom};
        town = new Frame(play(*unmodded, false));
        park = new Frame(play(*unmodded, true));
    }
    static void TearDownTestSuite() {
        delete town;
        delete park;
        delete unmodded;
        delete world;
        town = park = nullptr;
        unmodded = nullptr;
        world = nullptr;
    }

    // The editor on `rom` (the world's by default).
    static std::unique_ptr<Editor> editor(RomSet const* rom = nullptr) {
        auto ed = std::make_unique<Editor>();
        ed->rom = rom ? *rom : world->rom;
        std::string err;
        EXPECT_TRUE(ed->load_rom(err)) << err;
        return ed;
    }

    // Makes the edit in `ed`; `old` receives the word it replaces. False when the map or the
    // block is missing.
    static bool make_edit(Editor& ed, Edit const& e, u16& old) {
        int map = -1;
        for (size_t i = 0; i < ed.levels.maps.size(); ++i) {
            LevelMap const& m = ed.levels.maps[i];
            if (m.level == e.level && m.layout == e.layout && map < 0) map = static_cast<int>(i);
        }
        if (map < 0) {
            ADD_FAILURE() << e.what << ": no map of level " << e.level << " layout " << e.layout;
            return false;
        }
        ed.choose_map(map);
        std::vector<LevelBlock> const& blocks = ed.current_map().blocks;
        ed.selected_block = e.pointer < 0 ? 0 : -1;
        for (size_t b = 0; b < blocks.size(); ++b)
            if (blocks[b].pointer == e.pointer) ed.selected_block = static_cast<int>(b);
        if (ed.selected_block < 0) {
            ADD_FAILURE() << e.what << ": no block at " << e.pointer;
            return false;
        }
        LevelBlock const& block = blocks[size_t(ed.selected_block)];
        old = (e.ty < 8 ? block.top : block.bottom).tiles[size_t((e.ty & 7) * 16 + e.tx)];
        ed.push_undo();
        ed.brush_tile = static_cast<u16>(e.word < 0 ? old ^ 0x0101 : e.word);
        EXPECT_TRUE(ed.block_paint_tile(e.tx, e.ty)) << e.what;
        if (e.word < 0) {
            ed.brush_tile = old;
            EXPECT_TRUE(ed.block_paint_tile(e.tx, e.ty)) << e.what;
        }
        return true;
    }

    // Saves the editor's edits into a mods folder and applies that folder to a copy of the
    // ROM set the editor started from as the game does, with the bases it sets.
    static Game apply(Editor& ed, char const* what) {
        testsupport::TempDir dir;
        std::string mods = dir.file("mods"), err;
        EXPECT_TRUE(ed.save_mod(mods + "/edit.kyxmod", err)) << what << ": " << err;
        EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;
        return apply_folder(mods, "edit.kyxmod", &ed.rom);
    }
    // `rom` (the world's by default) with the mods folder `mods`, which holds the one mod
    // `name`, applied.
    static Game apply_folder(std::string const& mods, std::string const& name, RomSet const* rom = nullptr) {
        Game g{rom ? *rom : world->rom};
        Bases bases(g);
        std::string errors;
        EXPECT_EQ(apply_mod_folder(g.rom, mods, errors), std::vector<std::string>{name}) << errors;
        g.town_alt_base = t11rt::g_patch_town_alt_base;
        g.park_odd_base = t11rt::g_patch_park_odd_base;
        return g;
    }
    // Marks every map of `level` (-1: of every level) and each of its blocks edited; with
    // `anew`, drops the bytes each block was read from, so that a save encodes every block anew
    // (else a block that shows what it showed keeps its bytes). A save then changes nothing.
    static void reencode(Editor& ed, int level, bool anew = true) {
        for (LevelMap& m : ed.levels.maps)
            if (level < 0 || m.level == level) {
                m.edited = true;
                for (LevelBlock& b : m.blocks) {
                    b.edited = true;
                    if (anew) b.raw.clear();
                }
            }
    }
    static Game everything_reencoded(RomSet const* rom = nullptr) {
        auto ed = editor(rom);
        reencode(*ed, -1);
        return apply(*ed, "every block re-encoded");
    }

    static Frame play_edit(Edit const& e, u16& old) {
        auto ed = editor();
        if (!make_edit(*ed, e, old)) return {};
        return play(apply(*ed, e.what), e.level != 0);
    }
};

// The park the ticket opens is level 2; its block P7 (pointer 0x0E10) is the only one whose
// bottom ramp reaches the word 0x03EF. The town's block B (pointer 0x0200) counts its top half
// up in steps of 3 from 0x0820: the word at tile (5, 0) is B's alone. The painted word 0x00AB
// is drawn by no block of either level.
TEST_F(ModPlay, EditorModsDrawInTheGameAsEdited) {
    Edit const edits[] = {
        {"town, block 0 painted and painted back", 0, -1, 0, 0, -1, 0},
        {"park 2, block 0 painted and painted back", 2, -1, 0, 0, -1, 0},
        {"town, one tile of block B", 0, 0x0200, 5, 0, 0x00AB, 0},
        {"park 2, one tile of block P7", 2, 0x0E10, 15, 15, 0x00AB, 0},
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

// The map view over the town: a mod that encodes every block anew draws every move of the walk
// as the world does, and a one-tile edit of block B (the word at tile (5, 0) is B's alone)
// draws the painted word wherever B's old word was drawn: in the grid and in the rows above
// it, which repeat the bottom rows and so show B too.
TEST_F(ModPlay, TheTownViewDrawsModsAsEditedOverTheWholeTown) {
    Walk const walk = town_walk();
    Views const ref = walk_view(*unmodded, walk);
    {
        Game modded = everything_reencoded();
        Compared c = compare(ref, walk_view(modded, walk), -1, 0);
        EXPECT_EQ(c.differ, 0u) << "every block re-encoded: " << c;
    }
    auto ed = editor();
    u16 old = 0;
    ASSERT_TRUE(make_edit(*ed, {"town, one tile of block B", 0, testsupport::TOWN_B, 5, 0, 0x00AB, 0}, old));
    Game modded = apply(*ed, "one tile of block B");
    Compared c = compare(ref, walk_view(modded, walk), old, 0x00AB);
    EXPECT_EQ(c.wrong, 0u) << "one tile of block B: " << c;
    EXPECT_GT(c.old_drawn, 0u);
}

// Block C (alternate bank) painted into the cell at row 22, column 20, which the cell at row -2,
// column 30 above the grid repeats: the mod draws as a world that holds C in both cells. The
// cell above keeps its second-bank bit (clear), so C has to be stored twice, once in each bank.
TEST_F(ModPlay, TheRowsAboveTheTownFollowTheCellsTheyRepeat) {
    auto ed = editor();
    ed->choose_map(0);
    LevelMap const& town = ed->current_map();
    ASSERT_EQ(town.level, 0);
    auto c_block = std::find_if(town.blocks.begin(), town.blocks.end(), [](LevelBlock const& b) { return b.alt; });
    ASSERT_NE(c_block, town.blocks.end());
    ed->brush_block = static_cast<int>(c_block - town.blocks.begin());
    ed->push_undo();
    ed->paint_cell(20, 22);
    Game modded = apply(*ed, "block C painted");

    Game expect{world->rom};
    testsupport::MainImage image(expect.rom);
    u16 const cell = 0x0180 + 22 * testsupport::TOWN_STRIDE + 2 * 20;
    testsupport::put_town_cell(image, cell, testsupport::TOWN_C, true);
    testsupport::put_town_cell(image, static_cast<u16>(cell - 2284), testsupport::TOWN_C, true);
    Walk const walk = town_walk();
    Compared c = compare(walk_view(expect, walk), walk_view(modded, walk), -1, 0);
    EXPECT_EQ(c.differ, 0u) << c;
}

// The test world's town cells carry their second-bank bit where the game reads it: in the
// bitmap for the grid, before it for the rows above the grid and for the word before them.
TEST(TownCells, TheBitGoesWhereTheGameReadsIt) {
    for (u16 address : {u16(0x0180), u16(0x0A7E), u16(0x017E), u16(0x0000), u16(0xFFFE)}) {
        RomSet rom = testsupport::make_rom_set(testsupport::Fill::zero);
        testsupport::MainImage image(rom);
        std::vector<u8> const was = rom.main_rom;
        testsupport::put_town_cell(image, address, 0x1234, true);
        LevelSet levels;
        levels.rom = &rom;
        EXPECT_EQ(levels.cell_pointer(testsupport::TOWN_MAP_BANK, address), 0x1234) << std::hex << address;
        EXPECT_TRUE(levels.town_cell_alt(address)) << std::hex << address;
        int changed = 0;  // bits: the cell word's and the one bit
        for (size_t i = 0; i < was.size(); ++i) changed += __builtin_popcount(static_cast<unsigned>(was[i] ^ rom.main_rom[i]));
        EXPECT_EQ(changed, __builtin_popcount(0x1234) + 1) << std::hex << address;
    }
}

// The world with stamps that draw (game_world_levels.h), `blocks` written into it.
struct StampedWorld {
    RomSet rom;
    testsupport::MainImage image{rom};
    explicit StampedWorld(RomSet const& world) : rom(world) { testsupport::place_stamp_tables(image); }
};

// How a walk of the town on a mod of `stamped` that encodes every block anew compares with the
// walk on `stamped`; `drawn` receives how often the walk on `stamped` drew STAMP_WORD itself.
Compared town_stamps(RomSet const& stamped, Game const& modded, size_t& drawn) {
    Walk const walk = town_walk();
    Views const ref = walk_view(Game{stamped}, walk);
    Compared c = compare(ref, walk_view(modded, walk), testsupport::STAMP_WORD, testsupport::STAMP_WORD);
    drawn = c.old_drawn;
    return c;
}

// The words of zeros beside the town's grid (left of the top row above it, right of its last)
// lead to pointer 0 of the town's block bank. With the stamp flag set there the game reads
// their stamps from the page below: here stamp 5, then the end marker. A mod that encodes every
// block anew draws them as the world does.
TEST_F(ModPlay, StampsBelowTheTownsBlockBankDrawAsBefore) {
    StampedWorld w(world->rom);
    w.image.banked(testsupport::TOWN_BLOCK_BANK, 0x0000, {0x80}, {0xFF, 5});
    size_t drawn = 0;
    Compared c = town_stamps(w.rom, everything_reencoded(&w.rom), drawn);
    EXPECT_EQ(c.differ, 0u) << c;
    EXPECT_GT(drawn, 0u);  // the stamp is on screen
}

// Block X with 80 stamps (70 times stamp 0, then 1 to 10), in the grid at row 10, column 5 and
// above it at row -2, column 12 (which repeats no grid cell, so it gets a copy): a mod that
// encodes every block anew draws all 80 in both.
TEST_F(ModPlay, LongStampListsDrawAsBefore) {
    StampedWorld w(world->rom);
    testsupport::BlockSpec x;
    x.top = testsupport::flat_half(0x0123);
    x.bottom = testsupport::flat_half(0x0124);
    for (int n = 0; n < 80; ++n) x.stamps.push_back(static_cast<u8>(n < 70 ? 0 : n - 69));
    constexpr u16 X = 0x0C00;
    testsupport::put_block(w.image, testsupport::TOWN_BLOCK_BANK, X, x);
    for (int row : {10, -2})
        testsupport::put_town_cell(w.image, static_cast<u16>(0x0180 + row * testsupport::TOWN_STRIDE + 2 * (row < 0 ? 12 : 5)),
                                   X, false);
    size_t drawn = 0;
    Compared c = town_stamps(w.rom, everything_reencoded(&w.rom), drawn);
    EXPECT_EQ(c.differ, 0u) << c;
    EXPECT_GT(drawn, 0u);
}

// A town mod saved before the rows above the grid were rewritten (here: a mod of the town with
// every block encoded anew, less the chunks of the cell words 0x0000-0x017F) still loads and
// applies as it stands, and misdraws the rows above the grid as it did; opened in the editor
// and saved again, it draws them as the world does.
TEST_F(ModPlay, AnOlderTownModSavedAgainDrawsTheRowsAboveTheGrid) {
    testsupport::TempDir dir;
    std::string const mods = dir.file("mods"), older = mods + "/older.kyxmod";
    std::string err;
    {
        auto ed = editor();
        reencode(*ed, 0);
        ModPatch patch;
        ASSERT_TRUE(ed->save_mod(dir.file("new.kyxmod"), err)) << err;
        ASSERT_TRUE(patch.load(dir.file("new.kyxmod"), err)) << err;
        u32 const above = static_cast<u32>(LevelSet::rom_bank_offset(testsupport::TOWN_MAP_BANK));
        ModPatch old = patch;
        old.chunks.clear();
        size_t dropped = 0;
        for (ModPatch::Chunk const& c : patch.chunks)
            for (size_t i = 0; i < c.bytes.size(); ++i) {
                u32 at = static_cast<u32>(c.offset + i);
                if (at >= above && at < above + 0x180) {
                    ++dropped;
                } else {
                    if (old.chunks.empty() || old.chunks.back().offset + old.chunks.back().bytes.size() != at)
                        old.chunks.push_back({at, {}});
                    old.chunks.back().bytes.push_back(c.bytes[i]);
                }
            }
        ASSERT_EQ(dropped, 0x180u);
        std::error_code ec;
        std::filesystem::create_directories(mods, ec);
        ASSERT_TRUE(old.save(older));
    }
    Walk const walk = town_walk();
    Views const ref = walk_view(*unmodded, walk);
    Compared as_stored = compare(ref, walk_view(apply_folder(mods, "older.kyxmod"), walk), -1, 0);
    EXPECT_GT(as_stored.differ, 0u) << as_stored;

    auto ed = editor();
    ASSERT_TRUE(ed->open_levels(older, err)) << err;
    reencode(*ed, 0);
    Compared again = compare(ref, walk_view(apply(*ed, "the older mod saved again"), walk), -1, 0);
    EXPECT_EQ(again.differ, 0u) << "saved again: " << again << "; as stored: " << as_stored;
}

// The map view over every layout of every park, with the screen against each of its edges (so
// that the view draws the cells around the grid: those of the layouts before and after, the
// words before the first layout and the closing row after the last): a mod that encodes every
// block anew draws as the world does; a one-tile edit of block P7 in one layout draws that
// layout's cells of P7 painted, in its own view and where the views of the layouts before and
// after show them, and every other cell as it was.
TEST_F(ModPlay, EveryParkLayoutViewDrawsModsAsEdited) {
    auto ed = editor();
    for (int p = 1; p <= 4; ++p)
        for (int k = 0; k < 6; ++k) {
            auto m = std::find_if(ed->levels.maps.begin(), ed->levels.maps.end(),
                                  [&](LevelMap const& x) { return x.level == p && x.layout == k; });
            ASSERT_NE(m, ed->levels.maps.end()) << p << " " << k;
            EXPECT_EQ(m->width, testsupport::PARK_LAYOUTS[k].width) << m->name;
            EXPECT_EQ(m->height, testsupport::PARK_LAYOUTS[k].height) << m->name;
        }
    std::map<std::pair<int, int>, Views> ref;
    for (int p = 1; p <= 4; ++p)
        for (int k = 0; k < 6; ++k) ref[{p, k}] = walk_view(*unmodded, park_walk(p, k));
    {
        Game modded = everything_reencoded();
        for (auto const& [pk, views] : ref) {
            Walk const walk = park_walk(pk.first, pk.second);
            Compared c = compare(views, walk_view(modded, walk), -1, 0);
            EXPECT_EQ(c.differ, 0u) << walk.what << ", every block re-encoded: " << c;
        }
    }
    constexpr u16 P7 = 0x0E10, PAINTED = 0x0201;  // PAINTED: free, behind an odd pointer
    for (int p = 1; p <= 4; ++p)
        for (int k = 0; k < 6; ++k) {
            auto one = editor();
            u16 old = 0;
            std::string what = "park " + std::to_string(p) + " layout " + std::to_string(k + 1) + ", one tile of P7";
            ASSERT_TRUE(make_edit(*one, {what.c_str(), p, P7, 15, 15, 0x00AB, k}, old));
            Game modded = apply(*one, what.c_str());
            // As edited: the world with the cells of P7 in this layout pointing at a painted copy
            // in the parks' odd-pointer bank; every other cell, in the layouts before and after
            // and around them, as it was.
            Game expect{world->rom};
            testsupport::MainImage image(expect.rom);
            testsupport::BlockSpec painted = world->levels.park_blocks[7];
            painted.bottom[127] = 0x00AB;
            testsupport::put_block(image, 0xA000, PAINTED, painted);
            LevelMap const& m = one->current_map();
            for (int y = 0; y < m.height; ++y)
                for (int x = 0; x < m.width; ++x)
                    if (m.blocks[size_t(m.cells[size_t(y * m.width + x)])].pointer == P7)
                        image.banked16(testsupport::PARK_MAP_BANKS[p],
                                       static_cast<u16>(m.map_pointer + y * m.row_stride + 2 * x), PAINTED);
            for (int j = std::max(k - 1, 0); j <= std::min(k + 1, 5); ++j) {
                Walk const walk = park_walk(p, j);
                Views const expected = walk_view(expect, walk);
                Compared c = compare(expected, walk_view(modded, walk), -1, 0);
                EXPECT_EQ(c.differ, 0u) << what << ", layout " << j + 1 << ": " << c;
                if (j == k) {
                    c = compare(ref[{p, k}], expected, old, 0x00AB);
                    EXPECT_GT(c.old_drawn, 0u) << what;
                    EXPECT_GT(c.differ, 0u) << what;
                }
            }
        }
}

// The picture screens laid out as the game shows them (game_world_levels.h), walked by the
// views the game shows them from (the picture view steps one row down and draws row 4, the game
// start one row up and draws row -1, both outside the grids) and with the screen against each
// edge: a mod that encodes every block anew draws as the world does; a one-tile edit of block S1
// in Screen 5 draws the painted word wherever Screen 5 showed S1's old word, and leaves the other
// screens as they were.
TEST_F(ModPlay, ThePictureScreensDrawModsAsEdited) {
    RomSet pictures = world->rom;
    testsupport::MainImage image(pictures);
    testsupport::place_picture_levels(image);
    Game const plain{pictures};
    struct Screen {
        int level, width, column, row, dy;
    };
    Screen const screens[] = {{5, 6, 0, -1, 1}, {6, 6, 0, -1, 1}, {7, 12, 6, -1, -1}};
    auto walks = [&](Screen const& sc) {
        std::string name = "screen " + std::to_string(sc.level);
        return std::vector<Walk>{{name + " as the game shows it", sc.level, 0, sc.column, sc.row, {{0, sc.dy}}},
                                 edge_walk(name + " edges", sc.level, 0, sc.width, 4)};
    };
    std::map<std::string, Views> ref;
    for (Screen const& sc : screens)
        for (Walk const& w : walks(sc)) ref[w.what] = walk_view(plain, w);
    {
        Game modded = everything_reencoded(&pictures);
        for (Screen const& sc : screens)
            for (Walk const& w : walks(sc)) {
                Compared c = compare(ref[w.what], walk_view(modded, w), -1, 0);
                EXPECT_EQ(c.differ, 0u) << w.what << ", every block re-encoded: " << c;
            }
    }
    auto ed = editor(&pictures);
    u16 old = 0;
    ASSERT_TRUE(make_edit(*ed, {"screen 5, one tile of S1", 5, testsupport::PICTURE_S1, 5, 0, 0x00AB, 0}, old));
    Game modded = apply(*ed, "screen 5, one tile of S1");
    for (Screen const& sc : screens)
        for (Walk const& w : walks(sc)) {
            Compared c = compare(ref[w.what], walk_view(modded, w), sc.level == 5 ? old : -1, 0x00AB);
            EXPECT_EQ(c.wrong, 0u) << w.what << ", one tile of S1 in screen 5: " << c;
            if (sc.level == 5) {
                EXPECT_GT(c.old_drawn, 0u) << w.what;
            }
        }
}

// Mods that change nothing the game shows run as the game on the ROM, frame for frame, over the
// attract mode and a play with a park turn: the same PC, stack, cycles and video memories, and
// the same RAM but for the words that tell where the moved block data lies. Each moves every
// block of the levels it rebuilds: a town cell of block B (with stamps) made unique, which the
// attract view draws; a cell of park 2 made unique, so that all four parks are rebuilt with
// block D, which lies behind an odd pointer and which the play draws in park 2; every block of
// every level marked edited. A one-tile edit of the town's block B runs as the game on the ROM
// with the same edit made in place.
TEST_F(ModPlay, ModsRunFrameForFrameAsTheGameTheyShow) {
    std::vector<Moment> const ref = course(*unmodded);
    ASSERT_EQ(ref.back().ram[LEVEL], 2);
    struct Unique {
        char const* what;
        int level, x, y;
    };
    Unique const uniques[] = {
        {"a town cell of block B made unique", 0, 1, testsupport::START_ROW},
        {"a park 2 cell of block D made unique", 2, 0, 5},
    };
    for (Unique const& u : uniques) {
        auto ed = editor();
        int map = -1;
        for (size_t i = 0; i < ed->levels.maps.size() && map < 0; ++i)
            if (ed->levels.maps[i].level == u.level && ed->levels.maps[i].layout == 0) map = static_cast<int>(i);
        ASSERT_GE(map, 0) << u.what;
        ed->choose_map(map);
        ed->selected_cell[0] = u.x;
        ed->selected_cell[1] = u.y;
        size_t const blocks = ed->current_map().blocks.size();
        ed->make_unique();
        ASSERT_EQ(ed->current_map().blocks.size(), blocks + 1) << u.what;
        Game modded = apply(*ed, u.what);
        Parting p = parting(ref, course(modded), {block_pointers(*unmodded, modded)});
        EXPECT_EQ(p.frame, -1) << u.what << ": " << p;
        // Opened again, the cell still has a block of its own.
        LevelSet const opened = decoded(modded);
        LevelMap const& m = opened.maps[size_t(map)];
        int const cell = m.cells[size_t(u.y * m.width + u.x)];
        EXPECT_EQ(std::count(m.cells.begin(), m.cells.end(), cell), 1) << u.what;
    }
    {
        auto ed = editor();
        reencode(*ed, -1, false);
        Game modded = apply(*ed, "every block marked edited");
        Parting p = parting(ref, course(modded), {block_pointers(*unmodded, modded)});
        EXPECT_EQ(p.frame, -1) << "every block marked edited: " << p;
    }
    // One tile of B: the world with B's bytes as the mod stores them at B's own pointer.
    auto ed = editor();
    u16 old = 0;
    ASSERT_TRUE(make_edit(*ed, {"town, one tile of block B", 0, testsupport::TOWN_B, 5, 0, 0x00AB, 0}, old));
    Game modded = apply(*ed, "one tile of block B");
    LevelSet const stored = decoded(modded);
    LevelMap const& town = stored.maps[0];
    LevelBlock const& painted = town.blocks[size_t(town.cells[size_t(testsupport::START_ROW * town.width + 1)])];
    ASSERT_EQ(painted.top.tiles[5], 0x00AB);
    ASSERT_LE(painted.raw.size(), testsupport::block_body(world->levels.b).size());
    Game in_place{world->rom};
    testsupport::MainImage image(in_place.rom);
    image.banked(0x1400, testsupport::TOWN_B, painted.raw);
    std::vector<Moment> const expected = course(in_place);
    Parting p = parting(expected, course(modded), {block_pointers(in_place, modded)});
    EXPECT_EQ(p.frame, -1) << "one tile of block B: " << p;
    EXPECT_GE(parting(ref, expected, {block_pointers(in_place, in_place)}).frame, 0);  // the edit shows
}

// The town's block Z, which nearly every cell of the first bank draws, painted into the
// second-bank cell at row 21, column 20, which the play never draws: the mod runs as the game,
// frame for frame. The painted cell keeps its bit and shows Z from the town's second space;
// every other cell of Z draws from the bank, the pointer and the bytes it drew from.
TEST_F(ModPlay, ASecondBankCellPaintedRunsAsTheGameAwayFromIt) {
    auto ed = editor();
    ed->choose_map(0);
    LevelMap const& town = ed->current_map();
    size_t const cell = size_t(21 * town.width + 20);
    ASSERT_TRUE(town.cell_alt[cell]);
    ed->brush_block = town.cells[0];  // Z
    ed->push_undo();
    ed->paint_cell(20, 21);
    Game modded = apply(*ed, "Z painted into a second-bank cell");
    LevelSet const opened = decoded(modded), unopened = decoded(*unmodded);
    LevelMap const& m = opened.maps[0];
    EXPECT_TRUE(m.cell_alt[cell]);
    EXPECT_TRUE(m.blocks[size_t(m.cells[cell])] == town.blocks[size_t(town.cells[0])]);
    LevelMap const& was = unopened.maps[0];
    for (size_t c = 0; c < m.cells.size(); ++c)
        if (c != cell && was.cells[c] == was.cells[0]) {
            EXPECT_FALSE(m.cell_alt[c]) << "cell " << c;
            EXPECT_EQ(m.blocks[size_t(m.cells[c])].pointer & 1, 0) << "cell " << c;
        }
    Parting p = parting(course(*unmodded), course(modded), {block_pointers(*unmodded, modded)});
    EXPECT_EQ(p.frame, -1) << p;
}

// Park mods on a world whose parks' odd-pointer bank holds, at its pointer 0x0001, a block
// whose stamp list the game reads from below the bank, for a cell above park 2's first grid
// (put_cell_reading_below_the_odd_bank). The parks' odd pointers move into the shared space,
// which holds that list below its first page. Each mod builds and runs as the game it shows,
// frame for frame: every block marked edited; a cell of D that the play draws made unique (its
// copy behind an odd pointer, as D); every cell of every park made unique; one tile of P7, which
// the play draws in park 2, against the world with the same edit made in place.
TEST_F(ModPlay, ParkModsOnOddPointersRunAsTheGame) {
    RomSet odd = world->rom;
    testsupport::MainImage image(odd);
    testsupport::put_cell_reading_below_the_odd_bank(image, testsupport::PARK_MAP_BANKS[2], 0x00FE);
    Game const plain{odd};
    std::vector<Moment> const ref = course(plain);
    ASSERT_EQ(ref.back().ram[LEVEL], 2);
    auto park2 = [](Editor& ed) {
        for (size_t i = 0; i < ed.levels.maps.size(); ++i)
            if (ed.levels.maps[i].level == 2 && ed.levels.maps[i].layout == 0) ed.choose_map(static_cast<int>(i));
        return ed.map_index;
    };
    auto runs_as = [&](std::vector<Moment> const& expected, Game const& modded, char const* what) {
        EXPECT_EQ(modded.park_odd_base, ModPatch::PARK_SHARED_BANK) << what;
        Parting p = parting(expected, course(modded), {block_pointers(plain, modded)});
        EXPECT_EQ(p.frame, -1) << what << ": " << p;
    };
    {
        auto ed = editor(&odd);
        reencode(*ed, -1, false);
        runs_as(ref, apply(*ed, "every block marked edited"), "every block marked edited");
    }
    {
        auto ed = editor(&odd);
        int const map = park2(*ed);
        LevelMap const& m = ed->current_map();
        int const x = 0, y = 5;  // a cell of D on screen as the play enters the park
        ASSERT_EQ(m.blocks[size_t(m.cells[size_t(y * m.width + x)])].pointer, 0x0031);  // D
        ed->selected_cell[0] = x;
        ed->selected_cell[1] = y;
        ed->make_unique();
        Game modded = apply(*ed, "a cell of D made unique");
        runs_as(ref, modded, "a cell of D made unique");
        LevelSet const opened = decoded(modded);
        LevelMap const& again = opened.maps[size_t(map)];
        int const block = again.cells[size_t(y * again.width + x)];
        EXPECT_EQ(std::count(again.cells.begin(), again.cells.end(), block), 1);
        EXPECT_EQ(again.blocks[size_t(block)].pointer & 1, 1);
    }
    {
        auto ed = editor(&odd);
        for (LevelMap& m : ed->levels.maps) {
            if (m.level < 1 || m.level > 4) continue;
            std::vector<LevelBlock> copies;
            for (int& cell : m.cells) {
                copies.push_back(m.blocks[size_t(cell)]);
                copies.back().edited = true;
                cell = static_cast<int>(copies.size()) - 1;
            }
            m.blocks = std::move(copies);
            m.edited = true;
        }
        runs_as(ref, apply(*ed, "every park cell made unique"), "every park cell made unique");
    }
    auto ed = editor(&odd);
    park2(*ed);
    u16 old = 0;
    ASSERT_TRUE(make_edit(*ed, {"park 2, one tile of P7", 2, 0x0E10, 15, 15, 0x00AB, 0}, old));
    Game modded = apply(*ed, "one tile of P7");
    LevelSet const stored = decoded(modded);
    LevelBlock const* painted = nullptr;
    for (LevelBlock const& b : stored.maps[size_t(ed->map_index)].blocks)
        if (b.bottom.tiles[127] == 0x00AB) painted = &b;
    ASSERT_NE(painted, nullptr);
    Game in_place{odd};
    testsupport::MainImage place(in_place.rom);
    place.banked(0x2000, 0x0E10, painted->raw);
    std::vector<Moment> const expected = course(in_place);
    runs_as(expected, modded, "one tile of P7");
    EXPECT_GE(parting(ref, expected, {block_pointers(plain, plain)}).frame, 0);  // the edit shows
}

}  // namespace
