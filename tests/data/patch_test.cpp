// Patch building: round trips through the game's lookups, sharing, packing, overflow and the
// blocks or cells a patch must refuse.
#include "data/leveldata.h"
#include "support/level_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace testsupport;

namespace {

std::optional<u8> patched_byte(ModPatch const& patch, u32 offset) {
    for (ModPatch::Chunk const& c : patch.chunks)
        if (offset >= c.offset && offset - c.offset < c.bytes.size()) return c.bytes[offset - c.offset];
    return std::nullopt;
}

int count_lines(std::string const& text, std::string const& prefix) {
    int n = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (text.compare(at, prefix.size(), prefix) == 0) ++n;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return n;
}

void expect_sorted_and_disjoint(ModPatch const& patch) {
    for (size_t i = 1; i < patch.chunks.size(); ++i)
        EXPECT_LT(u64{patch.chunks[i - 1].offset} + patch.chunks[i - 1].bytes.size(),
                  u64{patch.chunks[i].offset});  // strictly: adjacent runs would have merged
}

// A block whose stored bytes are `size` bytes of `raw` (not edited, so stored unchanged).
LevelBlock raw_block(int id, size_t size) {
    LevelBlock b;
    b.raw.assign(size, static_cast<u8>(id));
    b.raw[0] = static_cast<u8>(id >> 8);
    return b;
}

// An edited block of two flat halves (15 bytes encoded).
LevelBlock flat_block(u16 word) {
    LevelBlock b;
    b.top.tiles.fill(word);
    b.bottom.tiles.fill(static_cast<u16>(word + 1));
    b.edited = true;
    return b;
}

// An in-memory map of `level` holding `blocks`, one cell per block in one row.
LevelMap row_map(int level, u16 pointer, std::vector<LevelBlock> blocks) {
    LevelMap m;
    m.level = level;
    m.name = LEVEL_NAMES[level];
    m.town = level == 0;
    m.map_pointer = pointer;
    m.width = static_cast<int>(blocks.size());
    m.row_stride = 2 * m.width;
    m.height = 1;
    for (int i = 0; i < m.width; ++i) m.cells.push_back(i);
    m.cell_alt.assign(m.width, 0);
    m.blocks = std::move(blocks);
    m.edited = true;
    return m;
}

// How the cells of a patched world draw against the unpatched world, counted over the cells of
// every map whose edited block shows what the loaded one showed there.
struct Drawn {
    int exact = 0;         // from the same bank, behind a pointer of the same parity, the same bytes
    int other_parity = 0;  // the same bytes from the same bank, behind a pointer of the other parity
    int wrong = 0;         // anything else
    std::vector<std::string> where;  // the cells not drawn exactly, "map cell c"
};

std::ostream& operator<<(std::ostream& os, Drawn const& d) {
    os << d.exact << " cells drawn as before, " << d.other_parity << " behind a pointer of the other parity, "
       << d.wrong << " otherwise:";
    for (std::string const& w : d.where) os << " [" << w << "]";
    return os;
}

struct WorldPatch : ::testing::Test {
    LevelWorld world;
    LevelSet levels;
    std::string report;

    void SetUp() override {
        std::string err;
        ASSERT_TRUE(levels.load(world.rom, err)) << err;
    }
    LevelMap& map(std::string const& name) {
        for (LevelMap& m : levels.maps)
            if (m.name == name) return m;
        throw std::runtime_error("no map " + name);
    }
    // The patch of the edited levels, which builds without an error.
    ModPatch build() {
        ModPatch p = levels.build_patch(world.rom, report);
        EXPECT_EQ(count_lines(report, "ERROR"), 0) << report;
        return p;
    }
    // The world's levels as the game reads them without mods.
    LevelSet unpatched() const {
        LevelSet set;
        set.rom = &world.rom;
        return set;
    }
    // Compares how the cells of `patched` (the world with a patch applied, reloaded) draw with the
    // world's, for every cell whose block in `edited` shows what the world's levels show there.
    Drawn drawn_against_world(LevelSet const& edited, LevelSet const& patched) const;
    // Applies `patch` to a copy of the world's image and loads the levels from it with the
    // patch's two bases, as the editor does when it opens a mod.
    LevelSet reload(ModPatch const& patch, RomSet& copy) {
        copy = world.rom;
        patch.apply(copy);
        LevelSet again;
        again.town_alt_bank = patch.town_alt_base;
        again.park_odd_bank = patch.park_odd_base;
        std::string err;
        EXPECT_TRUE(again.load(copy, err)) << err;
        return again;
    }
    // `opened` (a mod as opened, its edited maps marked) saved again builds without an error and
    // opens again as the same model.
    void expect_saved_again_alike(LevelSet const& opened);
};

// The cell word at `address` (map bank `map_bank`) of `level` as the game draws it from `set`.
struct DrawnCell {
    u16 pointer = 0;
    bool alt = false;
    LevelBlock block;
    std::vector<u8> bytes;  // what it reads to draw it, from the end of the stamp list on
    int below = 0;          // of those, the bytes below the header
};

DrawnCell drawn_cell(LevelSet const& set, int level, u16 map_bank, u16 address) {
    DrawnCell d;
    d.pointer = set.cell_pointer(map_bank, address);
    d.alt = level == 0 && set.town_cell_alt(address);
    set.decode_drawn_block(d.block, level, d.pointer, d.alt);
    d.bytes = set.drawn_block_bytes(level, d.pointer, d.alt, d.below);
    return d;
}

void expect_same_levels(LevelSet const& a, LevelSet const& b) {
    ASSERT_EQ(a.maps.size(), b.maps.size());
    for (size_t i = 0; i < a.maps.size(); ++i) {
        LevelMap const& x = a.maps[i];
        LevelMap const& y = b.maps[i];
        ASSERT_EQ(x.name, y.name);
        ASSERT_EQ(x.width, y.width);
        ASSERT_EQ(x.height, y.height) << x.name;
        EXPECT_EQ(x.cell_alt, y.cell_alt) << x.name;
        EXPECT_EQ(x.shared_layouts, y.shared_layouts);
        for (size_t c = 0; c < x.cells.size(); ++c)
            EXPECT_TRUE(x.blocks[x.cells[c]] == y.blocks[y.cells[c]]) << x.name << " cell " << c;
    }
}

// As expect_same_levels, and the cells that share a block in one share a block in the other:
// the same model, as the editor edits it.
void expect_same_model(LevelSet const& a, LevelSet const& b) {
    expect_same_levels(a, b);
    if (a.maps.size() != b.maps.size()) return;
    auto shared = [](LevelMap const& m) {  // per cell, the first cell of its block
        std::vector<size_t> first(m.cells.size());
        for (size_t c = 0; c < m.cells.size(); ++c)
            first[c] = static_cast<size_t>(std::find(m.cells.begin(), m.cells.end(), m.cells[c]) - m.cells.begin());
        return first;
    };
    for (size_t i = 0; i < a.maps.size(); ++i) EXPECT_EQ(shared(a.maps[i]), shared(b.maps[i])) << a.maps[i].name;
}

void WorldPatch::expect_saved_again_alike(LevelSet const& opened) {
    std::string second;
    ModPatch p = opened.build_patch(world.rom, second);
    ASSERT_EQ(count_lines(second, "ERROR"), 0) << second;
    RomSet copy;
    expect_same_model(opened, reload(p, copy));
}

Drawn WorldPatch::drawn_against_world(LevelSet const& edited, LevelSet const& patched) const {
    LevelSet loaded;
    std::string err;
    EXPECT_TRUE(loaded.load(world.rom, err)) << err;
    Drawn d;
    for (size_t i = 0; i < edited.maps.size() && i < loaded.maps.size(); ++i) {
        LevelMap const& m = edited.maps[i];
        LevelMap const& was = loaded.maps[i];
        u16 const map_bank = loaded.r16(static_cast<u32>(0xFEB2 + 2 * m.level));
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                size_t c = static_cast<size_t>(y * m.width + x);
                if (!(m.blocks[size_t(m.cells[c])] == was.blocks[size_t(was.cells[c])])) continue;
                u16 a = static_cast<u16>(m.map_pointer + y * m.row_stride + 2 * x);
                DrawnCell before = drawn_cell(unpatched(), m.level, map_bank, a);
                DrawnCell after = drawn_cell(patched, m.level, map_bank, a);
                bool same = before.alt == after.alt && before.bytes == after.bytes && before.below == after.below;
                if (same && (before.pointer & 1) == (after.pointer & 1)) {
                    ++d.exact;
                    continue;
                }
                ++(same ? d.other_parity : d.wrong);
                d.where.push_back(m.name + " cell " + std::to_string(c));
            }
    }
    return d;
}

}  // namespace

TEST_F(WorldPatch, NothingEditedGivesAnEmptyPatch) {
    ModPatch p = levels.build_patch(world.rom, report);
    EXPECT_TRUE(p.chunks.empty());
    EXPECT_EQ(p.image_size, 0x90000u);
    EXPECT_EQ(p.town_alt_base, 0x6000);
    EXPECT_EQ(p.park_odd_base, 0xA000);
    EXPECT_EQ(report, "");
}

TEST_F(WorldPatch, EditedLevelsRoundTripThroughTheGamesLookups) {
    LevelMap& town = map("Vantown");
    town.blocks[0].top.tiles[5] = 0x1234;
    town.blocks[0].stamps = {7, 8};
    town.blocks[0].edited = true;
    town.edited = true;
    LevelMap& park = map("Park 1, layout 3");
    park.blocks[0].bottom.zone = 0x77;
    park.blocks[0].edited = true;
    park.cells[3] = 1;  // paint block D over a cell
    park.edited = true;
    LevelMap& screen = map("Screen 5");
    screen.edited = true;

    ModPatch p = levels.build_patch(world.rom, report);
    EXPECT_EQ(count_lines(report, "ERROR"), 0) << report;
    EXPECT_EQ(count_lines(report, "Vantown: 1 map(s) relocated"), 1) << report;
    EXPECT_EQ(count_lines(report, "Park 1: 5 map(s) relocated"), 1) << report;
    for (char const* name : {"Park 2: ", "Park 3: ", "Park 4: ", "Screen 5: "})
        EXPECT_EQ(count_lines(report, name), 1) << report;
    EXPECT_EQ(p.town_alt_base, 9);
    EXPECT_EQ(p.park_odd_base, ModPatch::PARK_SHARED_BANK);  // block D goes behind an odd pointer again
    expect_sorted_and_disjoint(p);
    // Block bank words point at the new spaces.
    for (int level : {0, 1, 2, 3, 4, 5}) {
        EXPECT_EQ(patched_byte(p, 0xFEA2 + 2 * level), level + 1);
        EXPECT_EQ(patched_byte(p, 0xFEA3 + 2 * level), 0);
    }
    EXPECT_FALSE(patched_byte(p, 0xFEA2 + 2 * 6).has_value());

    RomSet copy;
    LevelSet again = reload(p, copy);
    expect_same_levels(levels, again);
    // The alternate town block moved to the town's second space; every other block keeps the
    // parity of the pointer it was read from (the game's decoder takes an odd one longer, and a
    // park's odd one from the shared space); an unedited block keeps its bytes, an edited one is
    // re-encoded.
    LevelMap const& town2 = again.maps[0];
    EXPECT_TRUE(town2.blocks[town2.cells[6]].alt);
    int odd = 0;
    for (size_t i = 0; i < again.maps.size(); ++i) {
        LevelMap const& was = levels.maps[i];
        LevelMap const& m = again.maps[i];
        for (size_t c = 0; c < m.cells.size(); ++c) {
            LevelBlock const& b = m.blocks[m.cells[c]];
            if (b.alt) continue;
            EXPECT_EQ(b.pointer & 1, was.blocks[was.cells[c]].pointer & 1) << m.name << " cell " << c;
            odd += b.pointer & 1;
        }
    }
    EXPECT_GT(odd, 0);
    EXPECT_EQ(town2.blocks[1].raw, block_body(world.b));
    std::vector<u8> top = LevelSet::encode_half(levels.maps[0].blocks[0].top);
    EXPECT_EQ(town2.blocks[0].raw[2], top.size());
    EXPECT_EQ(std::vector<u8>(town2.blocks[0].raw.begin() + 3, town2.blocks[0].raw.begin() + 3 + top.size()),
              top);
    EXPECT_LT(town2.blocks[0].raw.size(), block_body(world.a).size());
}

TEST_F(WorldPatch, ABlockIsStoredOncePerLevel) {
    map("Park 2, layout 1").edited = true;
    ModPatch p = levels.build_patch(world.rom, report);
    RomSet copy;
    LevelSet again = reload(p, copy);
    // P0 appears in several park 1 layouts and in park 2: one pointer within a level.
    auto pointer_of = [&](std::string const& name, int cell) {
        for (LevelMap const& m : again.maps)
            if (m.name == name) return m.blocks[m.cells[cell]].pointer;
        return u16{0xFFFF};
    };
    EXPECT_EQ(pointer_of("Park 1, layout 1", 0), pointer_of("Park 1, layout 3", 2));
    EXPECT_EQ(pointer_of("Park 1, layout 1", 0), pointer_of("Park 1, layout 5", 0));
    expect_same_levels(levels, again);
    // Four parks rebuilt; the town and the screen untouched.
    EXPECT_EQ(count_lines(report, "Park "), 4);
    EXPECT_EQ(count_lines(report, "Vantown"), 0);
    EXPECT_FALSE(patched_byte(p, 0xFEA2).has_value());
    EXPECT_FALSE(patched_byte(p, 0x15F16).has_value());
}

// The patched image is decoded again: what would read back other than built fails the build.
TEST_F(WorldPatch, TwoParksSharingOneGridAreRefused) {
    // Park 3's second layout is park 2's grid: each park writes its own pointers into it.
    put_park_layouts(world.image, 3, 0x7040, {0x0900, 0x0800, 0, 0, 0, 0}, {4, 4, 0, 0, 0, 0});
    std::string err;
    ASSERT_TRUE(levels.load(world.rom, err)) << err;
    map("Park 2, layout 1").edited = true;
    ModPatch p = levels.build_patch(world.rom, report);
    EXPECT_TRUE(p.chunks.empty());
    EXPECT_EQ(count_lines(report, "Park "), 4) << report;
    EXPECT_EQ(count_lines(report, "ERROR: Park 2, layout 1: cell 0,0 reads differently after the "
                                  "patch"),
              1)
        << report;
}

TEST_F(WorldPatch, ALayoutThatDidNotDecodeMustNotAppear) {
    // Park 4's second layout points where the first block of park 4's new space lies, at bytes
    // of bank 0x2000 that are no block.
    map("Park 1, layout 1").edited = true;
    RomSet copy;
    LevelSet moved = reload(levels.build_patch(world.rom, report), copy);
    u16 first = 0xFFFF;
    for (LevelMap const& m : moved.maps)
        if (m.level == 4)
            for (LevelBlock const& b : m.blocks) first = std::min(first, b.pointer);
    put_park_layouts(world.image, 4, 0x7060, {0x0A00, 0x0B00, 0, 0, 0, 0}, {4, 4, 0, 0, 0, 0});
    put_grid(world.image, 0, 0x0B00, 4, {{first, first}, {0x1F00, 0x1F00}});
    std::string err;
    ASSERT_TRUE(levels.load(world.rom, err)) << err;
    for (LevelMap const& m : levels.maps) ASSERT_NE(m.name, "Park 4, layout 2");
    map("Park 1, layout 1").edited = true;
    ModPatch p = levels.build_patch(world.rom, report);
    EXPECT_TRUE(p.chunks.empty());
    EXPECT_EQ(count_lines(report, "ERROR: Park 4, layout 2: did not decode before, but reads as a "
                                  "map after the patch"),
              1)
        << report;
}

// What the game would draw differently after the patch, read back from the patched image,
// refuses the build: here the words a rebuilt grid writes also serve another map or the rows
// above the town, through a second bank word for the same page (0x2000 + 0x2000 is the town's
// map page, 0x2400) or the bytes before the town's second-bank bitmap.
TEST_F(WorldPatch, WhatWouldDrawDifferentlyAfterThePatchIsRefused) {
    struct Case {
        char const* what;
        std::function<void(LevelWorld&)> lay_out;
        char const* error;
    } const cases[] = {
        // Screen 6, unedited, reads the town's grid with the town's block bank: the town's new
        // pointers lead it nowhere.
        {"a screen on the town's grid",
         [](LevelWorld& w) {
             put_level_banks(w.image, 6, 0x1400, 0x2000);
             put_level_map(w.image, 6, 0x2180, 8);
         },
         "ERROR: Screen 6: no longer decodes after the patch\n"},
        // Screen 5's one row of block F (0x1800, where the town's bank holds zeros) is the row
        // after the town's grid, which ends the town's map. Both spaces begin with the block of
        // zeros the cells beside the grids read, so screen 5's new pointer to F is the town's to A.
        {"a screen on the row that ends the town",
         [](LevelWorld& w) {
             BlockSpec f = w.e;
             f.stamps.clear();
             put_block(w.image, 0x1000, 0x1800, f);
             put_level_banks(w.image, 5, 0x1000, 0x2000);
             put_level_map(w.image, 5, 0x2198, 8);
             put_grid(w.image, 0x2400, 0x0198, 8, {{0x1800, 0x1800, 0x1800, 0x1800}});
         },
         "ERROR: Vantown: reads 4 rows after the patch, 3 before\n"},
        // Park 4's first layout, one cell of P1, lies on the bytes the rows above the town take
        // their second-bank bits from (the word before the bitmap, which the next layout's
        // pointer closes): its new pointer moves those bits.
        {"a park grid on the bits of the rows above the town",
         [](LevelWorld& w) {
             put_park_layouts(w.image, 4, 0x7060, {0x1F14, 0x1F16, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0});
             put_level_banks(w.image, 4, 0x2000, 0x2C00, 1, 2);
             w.image.banked16(0x2C00, 0x1F14, 0x0210);
         },
         "ERROR: Vantown: the cell at 0164 above the grid reads differently after the patch\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        LevelWorld w;
        c.lay_out(w);
        LevelSet set;
        std::string err;
        ASSERT_TRUE(set.load(w.rom, err)) << err;
        for (LevelMap& m : set.maps) m.edited = m.level != 6;
        std::string lines;
        ModPatch p = set.build_patch(w.rom, lines);
        EXPECT_TRUE(p.chunks.empty());
        EXPECT_EQ(count_lines(lines, "ERROR"), 1) << lines;
        EXPECT_EQ(count_lines(lines, c.error), 1) << lines;
    }
}

TEST_F(WorldPatch, TownWithoutAlternateBlocksWritesAZeroBitmap) {
    LevelMap& town = map("Vantown");
    town.cell_alt.assign(town.cell_alt.size(), 0);
    town.edited = true;
    ModPatch p = levels.build_patch(world.rom, report);
    EXPECT_EQ(p.town_alt_base, 9);
    for (u32 i = 0; i < 144; ++i) ASSERT_EQ(patched_byte(p, 0x15F16 + i), 0);
    // No page of bank word 9 is emitted.
    EXPECT_FALSE(patched_byte(p, LevelSet::rom_bank_offset(9)).has_value());
    EXPECT_TRUE(patched_byte(p, LevelSet::rom_bank_offset(1)).has_value());
}

// The map view reads the four rows above the town's grid (0x0160-0x017F at its stride of 8)
// without wrapping. After a patch each of them draws what it drew: here a word of zeros (bytes
// the game draws as a block though they are none), A, B with its stamps, and C behind its
// second-bank bit, which lies before the bitmap and stays; the town's grid no longer uses the
// second bank. Screen 5's two cells at 0x017C and 0x017E, in the same map page, are not the
// town's and stay as they are.
TEST_F(WorldPatch, TheRowsAboveTheTownDrawAfterThePatchAsBefore) {
    u16 const above = 0x0160;
    put_grid(world.image, 0x2400, above, 8,
             {{0x0000, 0x0010, 0x0200, 0x0040}, {0x0010, 0x0000, 0x0040, 0x0200}, {0x0200, 0x0010, 0x0000, 0x0010}});
    for (u16 alt_cell : {u16(above + 6), u16(above + 12)}) {
        int n = (alt_cell - 0x180) >> 1;
        world.image.put8(static_cast<u32>(0x15F16 + (n >> 3)), static_cast<u8>(world.image.get8(static_cast<u32>(0x15F16 + (n >> 3))) | 1 << (n & 7)));
    }
    put_level_banks(world.image, 5, 0x1000, 0x2400);
    put_level_map(world.image, 5, 0x017C, 2);
    put_grid(world.image, 0x2400, 0x017C, 2, {{0x0010}, {0x0010}});
    std::string err;
    ASSERT_TRUE(levels.load(world.rom, err)) << err;
    ASSERT_EQ(map("Screen 5").height, 2);
    LevelMap& town = map("Vantown");
    town.cell_alt.assign(town.cell_alt.size(), 0);
    town.edited = true;

    ModPatch p = build();
    EXPECT_TRUE(patched_byte(p, LevelSet::rom_bank_offset(9)).has_value());  // C's copy
    for (u32 a = 0x017C; a < 0x0180; ++a)
        EXPECT_FALSE(patched_byte(p, static_cast<u32>(LevelSet::rom_bank_offset(0x2400)) + a).has_value());
    RomSet copy;
    LevelSet again = reload(p, copy);
    expect_same_levels(levels, again);
    for (u16 a = above; a < 0x017C; a += 2) {
        DrawnCell was = drawn_cell(unpatched(), 0, 0x2400, a), is = drawn_cell(again, 0, 0x2400, a);
        EXPECT_TRUE(was.block == is.block) << "cell word at " << std::hex << a;
        EXPECT_EQ(is.alt, a == above + 6 || a == above + 12) << "cell word at " << std::hex << a;
    }
}

// The game reads a block's stamps down to the first byte with bit 7 set, however many there
// are. Block X with 80 stamps, in a grid cell (row 2, column 0) and in a cell of the rows above
// the town (0x0160, which repeats no grid cell and so gets a copy), draws all of them after a
// patch that encodes every town block anew.
TEST_F(WorldPatch, StampListsOfAnyLengthDrawAfterThePatchAsBefore) {
    BlockSpec x = world.a;
    for (int n = 0; n < 80; ++n) x.stamps.push_back(static_cast<u8>(n < 70 ? 0 : n - 69));
    put_block(world.image, 0x1400, 0x0800, x);
    u16 const grid_cell = 0x0190, above_cell = 0x0160;
    for (u16 a : {grid_cell, above_cell}) world.image.banked16(0x2400, a, 0x0800);
    std::string err;
    ASSERT_TRUE(levels.load(world.rom, err)) << err;
    LevelMap& town = map("Vantown");
    town.edited = true;
    for (LevelBlock& b : town.blocks) b.edited = true;
    RomSet copy;
    LevelSet again = reload(build(), copy);
    for (u16 a : {grid_cell, above_cell}) {
        DrawnCell was = drawn_cell(unpatched(), 0, 0x2400, a), is = drawn_cell(again, 0, 0x2400, a);
        EXPECT_EQ(was.block.stamps.size(), 80u) << "cell word at " << std::hex << a;
        EXPECT_EQ(is.block.stamps.size(), 80u) << "cell word at " << std::hex << a;
        EXPECT_TRUE(was.block.stamps == x.stamps && is.block == was.block) << "cell word at " << std::hex << a;
        EXPECT_EQ(is.below, was.below) << "cell word at " << std::hex << a;
    }
}

// The map view draws the cells next to the grids (a block column beyond each side of the
// screen, half a block row beyond its top and bottom) and, on the picture screens, the whole of
// the fixed views the game shows them from. Those cell words stay; after a patch each draws what
// it drew: here B with its stamps and C behind its second-bank bit below the town, D behind an
// odd pointer and P3 above park 1's first layout, and the words of zeros and the closing cell
// that Screen 5's one cell is read with.
TEST_F(WorldPatch, TheCellsNextToTheGridsDrawAfterThePatchAsBefore) {
    put_grid(world.image, 0x2400, 0x019A, 8, {{0x0200, 0x0040}});
    set_town_alt_bit(world.image, 0x019C);
    put_grid(world.image, 0, 0x00FC, 4, {{0x0031, 0x0610}});
    std::string err;
    ASSERT_TRUE(levels.load(world.rom, err)) << err;
    for (LevelMap& m : levels.maps) {
        m.edited = true;
        for (LevelBlock& b : m.blocks) b.edited = true;
    }
    RomSet copy;
    LevelSet again = reload(build(), copy);
    expect_same_levels(levels, again);
    struct Cell {
        int level;
        u16 map_bank, address;
        bool alt;
    };
    Cell const cells[] = {{0, 0x2400, 0x019A, false}, {0, 0x2400, 0x019C, true}, {1, 0, 0x00FC, false},
                          {1, 0, 0x00FE, false},      {5, 0x1000, 0x1002, false}, {5, 0x1000, 0x1010, false}};
    for (Cell const& c : cells) {
        DrawnCell was = drawn_cell(unpatched(), c.level, c.map_bank, c.address);
        DrawnCell is = drawn_cell(again, c.level, c.map_bank, c.address);
        EXPECT_EQ(is.pointer, was.pointer) << std::hex << c.address;
        EXPECT_EQ(was.alt, c.alt) << std::hex << c.address;
        EXPECT_EQ(is.alt, c.alt) << std::hex << c.address;
        EXPECT_TRUE(was.block == is.block) << "cell word at " << std::hex << c.address;
        EXPECT_EQ(is.bytes, was.bytes) << "cell word at " << std::hex << c.address;
    }
    EXPECT_EQ(unpatched().cell_pointer(0x2400, 0x019A), 0x0200);
}

// The words of zeros beside the town's grid (0x015E left of the top row above it, 0x01A0 right
// of its closing row) lead to pointer 0 of the town's block bank; with the stamp flag set there,
// the game reads their stamps (here one, 5) from the page below. After the patch pointer 0 is
// the start of the town's new space, and the page below that holds the same list.
TEST_F(WorldPatch, StampsBelowASpaceDrawAfterThePatchAsBefore) {
    world.image.put8(static_cast<u32>(LevelSet::rom_bank_offset(0x1400)), 0x80);
    world.image.put8(static_cast<u32>(LevelSet::rom_bank_offset(0x1000) + 0x1FFF), 5);
    world.image.put8(static_cast<u32>(LevelSet::rom_bank_offset(0x1000) + 0x1FFE), 0xFF);
    std::string err;
    ASSERT_TRUE(levels.load(world.rom, err)) << err;
    map("Vantown").edited = true;
    RomSet copy;
    LevelSet again = reload(build(), copy);
    for (u16 a : {u16(0x015E), u16(0x01A0)}) {
        DrawnCell was = drawn_cell(unpatched(), 0, 0x2400, a), is = drawn_cell(again, 0, 0x2400, a);
        ASSERT_EQ(was.pointer, 0) << std::hex << a;
        ASSERT_EQ(is.pointer, 0) << std::hex << a;
        EXPECT_EQ(was.block.stamps, std::vector<u8>{5}) << std::hex << a;
        EXPECT_EQ(is.block.stamps.size(), 1u) << std::hex << a;
        EXPECT_TRUE(was.block == is.block) << "cell word at " << std::hex << a;
        EXPECT_EQ(is.below, was.below) << "cell word at " << std::hex << a;
        EXPECT_EQ(is.bytes, was.bytes) << "cell word at " << std::hex << a;
    }
}

// Two town cells of block A made unique, or one made unique and A painted and painted back:
// every block of equal bytes is a block of its own in the mod, and stays one when the mod is
// opened, saved again and opened again (the same model each time).
TEST_F(WorldPatch, CellsMadeUniqueStayApartThroughSaveAndReopen) {
    struct Case {
        char const* what;
        std::function<void(LevelMap&)> edit;
    };
    auto copy_of = [](LevelMap& m, size_t cell) {
        LevelBlock copy = m.blocks[size_t(m.cells[cell])];
        copy.edited = true;
        m.blocks.push_back(copy);
        m.cells[cell] = static_cast<int>(m.blocks.size()) - 1;
    };
    Case const cases[] = {
        {"cells 0 and 2 made unique",
         [&](LevelMap& m) {
             copy_of(m, 0);
             copy_of(m, 2);
         }},
        {"cell 0 made unique, A painted and painted back",
         [&](LevelMap& m) {
             copy_of(m, 0);
             m.blocks[0].edited = true;  // A
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        ASSERT_TRUE(levels.load(world.rom, err)) << err;
        LevelMap& town = map("Vantown");
        ASSERT_EQ(town.cells[0], 0);
        ASSERT_EQ(town.cells[2], 0);
        c.edit(town);
        town.edited = true;
        RomSet copy;
        LevelSet again = reload(build(), copy);
        expect_same_model(levels, again);
        LevelMap const& t = again.maps[0];
        EXPECT_EQ(std::count(t.cells.begin(), t.cells.end(), t.cells[0]), 1);
        again.maps[0].edited = true;
        expect_saved_again_alike(again);
    }
}

// Block A, which every cell of the first bank draws, painted into the second-bank cell 6: that
// cell keeps its bit and shows A from the town's second space; every other cell of A draws from
// the bank, behind a pointer of the parity, and from the bytes it drew before.
TEST_F(WorldPatch, ABlockDrawnFromBothBanksHasAPlaceInEach) {
    LevelMap& town = map("Vantown");
    ASSERT_TRUE(town.cell_alt[6]);
    town.cells[6] = 0;  // A
    town.edited = true;
    RomSet copy;
    LevelSet again = reload(build(), copy);
    expect_same_levels(levels, again);
    EXPECT_TRUE(again.maps[0].cell_alt[6]);
    Drawn d = drawn_against_world(levels, again);
    EXPECT_EQ(d.wrong + d.other_parity, 0) << d;
    size_t cells = 0;
    for (LevelMap const& m : levels.maps) cells += m.cells.size();
    EXPECT_EQ(d.exact, static_cast<int>(cells) - 1) << d;  // all but cell 6
}

// Park mods on the parks as a ROM set holds them (hold_parks_as_a_rom_does): blocks behind odd
// pointers, and a cell next to a grid that reads what it draws partly below the parks'
// odd-pointer bank. Each mod builds into the parks' shared space, which holds that cell's bytes
// (those below its first page in the page below), and opens again as edited; every cell that
// shows what it showed draws as before, behind a pointer of its parity, copies made unique of
// odd blocks too.
TEST_F(WorldPatch, ParkModsOnOddPointersBuildAndDrawAsBefore) {
    auto unique = [](LevelMap& m, size_t cell) {
        LevelBlock copy = m.blocks[size_t(m.cells[cell])];
        copy.edited = true;
        m.blocks.push_back(copy);
        m.cells[cell] = static_cast<int>(m.blocks.size()) - 1;
        m.edited = true;
    };
    struct Case {
        char const* what;
        std::function<void(WorldPatch&)> edit;
    } const cases[] = {
        {"no-op", [](WorldPatch& t) { t.map("Park 4, layout 1").edited = true; }},
        {"O1 made unique in park 3", [&](WorldPatch& t) { unique(t.map("Park 3, layout 1"), 1); }},
        {"one tile of O0 painted in park 4",
         [](WorldPatch& t) {
             LevelMap& m = t.map("Park 4, layout 1");
             LevelBlock& o0 = m.blocks[size_t(m.cells[2])];
             o0.top.tiles[0] = 0x00AB;
             o0.edited = true;
             m.edited = true;
         }},
        {"many distinct blocks: every park cell made unique",
         [&](WorldPatch& t) {
             for (LevelMap& m : t.levels.maps)
                 if (m.level >= 1 && m.level <= 4)
                     for (size_t c = 0; c < m.cells.size(); ++c) unique(m, c);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        hold_parks_as_a_rom_does(world);
        std::string err;
        ASSERT_TRUE(levels.load(world.rom, err)) << err;
        ASSERT_EQ(map("Park 3, layout 1").blocks.size(), 3u);
        c.edit(*this);
        ModPatch p = build();
        EXPECT_EQ(p.park_odd_base, ModPatch::PARK_SHARED_BANK) << report;
        EXPECT_EQ(count_lines(report, "Park "), 4) << report;
        EXPECT_EQ(report.find("behind an even one"), std::string::npos) << report;
        RomSet copy;
        LevelSet again = reload(p, copy);
        expect_same_model(levels, again);
        Drawn d = drawn_against_world(levels, again);
        EXPECT_EQ(d.wrong + d.other_parity, 0) << d;
        // Painted blocks too keep the parity of the pointer they were read from.
        for (size_t i = 0; i < levels.maps.size(); ++i)
            for (size_t k = 0; k < levels.maps[i].cells.size(); ++k)
                EXPECT_EQ(again.maps[i].blocks[size_t(again.maps[i].cells[k])].pointer & 1,
                          levels.maps[i].blocks[size_t(levels.maps[i].cells[k])].pointer & 1)
                    << levels.maps[i].name << " cell " << k;
        DrawnCell was = drawn_cell(unpatched(), 1, 0, 0x00FE), is = drawn_cell(again, 1, 0, 0x00FE);
        EXPECT_EQ(was.block.stamps, std::vector<u8>{5});
        EXPECT_EQ(is.pointer, was.pointer);
        EXPECT_EQ(is.bytes, was.bytes);
        EXPECT_EQ(is.below, was.below);
        for (LevelMap& m : again.maps) m.edited = m.level >= 1 && m.level <= 4;
        expect_saved_again_alike(again);
    }
}

TEST(PatchPacking, ParkOverflowGoesToTheSharedOddSpace) {
    // 16 blocks of 0x1000 bytes fill pointers 0x0000-0xF000; the 17th would start at 0x10000.
    std::vector<LevelBlock> blocks;
    for (int i = 0; i < 17; ++i) blocks.push_back(raw_block(i, 0x1000));
    LevelSet levels;
    levels.maps.push_back(row_map(1, 0x0100, blocks));
    std::string report;
    ModPatch p = levels.build_patch(RomSet{}, report);
    EXPECT_EQ(report,
              "Park 1: 1 map(s) relocated, 65536 bytes of block data (plus the shared park bank)\n"
              "parks: 4097 bytes in the shared odd-pointer bank\n");
    EXPECT_EQ(p.park_odd_base, ModPatch::PARK_SHARED_BANK);
    // The 17th cell points at 1, the first odd byte of the shared space (its page 0).
    EXPECT_EQ(patched_byte(p, LevelSet::rom_bank_offset(0) + 0x0100 + 32), 0x01);
    EXPECT_EQ(patched_byte(p, LevelSet::rom_bank_offset(ModPatch::PARK_SHARED_BANK)), 0xFF);
    EXPECT_EQ(patched_byte(p, LevelSet::rom_bank_offset(ModPatch::PARK_SHARED_BANK) + 1), 0x00);
    // The image grows to the end of the highest chunk.
    u64 end = 0x90000;
    for (ModPatch::Chunk const& c : p.chunks) end = std::max<u64>(end, c.offset + c.bytes.size());
    EXPECT_EQ(p.image_size, end);
    EXPECT_GT(end, 0x90000u);
    expect_sorted_and_disjoint(p);
}

// The four parks each hold 16 blocks of 0x1000 bytes, which fill their own spaces, and the same
// 48 blocks of about 400 bytes from odd pointers of the ROM's odd-pointer bank. The shared space
// holds those blocks for three parks, not for the fourth: the parks keep the ROM's bank, where
// every odd block stays behind its own pointer.
TEST(PatchPacking, ParksKeepTheRomsOddBankWhenTheSharedSpaceCannotHoldThem) {
    RomSet rom;
    rom.main_rom.assign(0x90000, 0);
    MainImage image(rom);
    LevelSet read;
    read.rom = &rom;
    std::vector<LevelBlock> odd;
    u16 pointer = 0x0001;
    for (int k = 0; k < 48; ++k) {
        BlockSpec b;
        b.top = ramp_half(static_cast<u16>(0x0100 + k));
        for (int i = 0; i < 128; ++i) b.bottom[size_t(i)] = static_cast<u16>((i & 1 ? 0x0100 : 0x0200) | ((k + i) & 0xFF));
        put_block(image, 0xA000, pointer, b);
        odd.emplace_back();
        std::string err;
        ASSERT_TRUE(read.decode_block(odd.back(), 1, pointer, false, err)) << err;
        pointer = static_cast<u16>(pointer + (block_body(b).size() | 1) + 1);
    }
    ASSERT_GT(4 * (pointer - 1), 0x10000);
    LevelSet levels;
    for (int level = 1; level <= 4; ++level) {
        put_level_banks(image, level, 0x2000, 0x0000);
        std::vector<LevelBlock> blocks;
        for (int i = 0; i < 16; ++i) blocks.push_back(raw_block(i, 0x1000));
        blocks.insert(blocks.end(), odd.begin(), odd.end());
        levels.maps.push_back(row_map(level, static_cast<u16>(0x0200 * level), blocks));
    }
    std::string report;
    ModPatch p = levels.build_patch(rom, report);
    EXPECT_EQ(count_lines(report, "ERROR"), 0) << report;
    EXPECT_EQ(count_lines(report, "Park "), 4) << report;
    EXPECT_EQ(count_lines(report, "parks: "), 0) << report;
    EXPECT_EQ(p.park_odd_base, 0xA000);
    RomSet copy = rom;
    p.apply(copy);
    LevelSet patched;
    patched.rom = &copy;
    for (LevelMap const& m : levels.maps)
        for (size_t c = 16; c < m.cells.size(); ++c) {
            u16 a = static_cast<u16>(m.map_pointer + 2 * c);
            EXPECT_EQ(patched.cell_pointer(0, a), m.blocks[c].pointer) << m.name << " cell " << c;
        }
}

// As above, but park 1's grid lies in the ROM's odd-pointer bank, over the bytes of its odd
// block V: the patch rewrites those cell words, so the ROM no longer holds V where it stood.
// V goes behind an even pointer of park 1's own space (the report counts it), every other odd
// block stays behind its own pointer, and every cell of the four parks draws its block, as the
// builder's own check and the game's lookups read it. When the cell word above the grid leads
// to V too, that cell, which the patch leaves, would draw the grid's new words: the build is
// refused. The blocks that fill the own spaces are stored as 0x1000 bytes each, a flat block
// and padding, so that they decode.
TEST(PatchPacking, AnOddBlockUnderRewrittenCellWordsMovesBehindAnEvenPointer) {
    auto encoded = [](LevelBlock const& b) {
        std::vector<u8> top = LevelSet::encode_half(b.top), bottom = LevelSet::encode_half(b.bottom);
        std::vector<u8> body{b.top.zone, b.bottom.zone, static_cast<u8>(top.size())};
        body.insert(body.end(), top.begin(), top.end());
        body.insert(body.end(), bottom.begin(), bottom.end());
        return body;
    };
    auto filler = [&](int id) {
        LevelBlock b = flat_block(static_cast<u16>(0x0200 + id));
        b.edited = false;
        b.raw = encoded(b);
        b.raw.resize(0x1000, 0xFF);
        return b;
    };
    u16 const v_pointer = 0x8001, above = static_cast<u16>(v_pointer + 1 - 128);
    for (bool v_above : {false, true}) {
        SCOPED_TRACE(v_above ? "the cell above the grid draws V" : "V in the grid only");
        RomSet rom;
        rom.main_rom.assign(0x90000, 0);
        MainImage image(rom);
        LevelSet read;
        read.rom = &rom;
        std::string err;
        std::vector<LevelBlock> odd;
        u16 pointer = 0x0001;
        for (int k = 0; k < 48; ++k) {
            BlockSpec b;
            b.top = ramp_half(static_cast<u16>(0x0100 + k));
            for (int i = 0; i < 128; ++i)
                b.bottom[size_t(i)] = static_cast<u16>((i & 1 ? 0x0100 : 0x0200) | ((k + i) & 0xFF));
            put_block(image, 0xA000, pointer, b);
            odd.emplace_back();
            ASSERT_TRUE(read.decode_block(odd.back(), 1, pointer, false, err)) << err;
            pointer = static_cast<u16>(pointer + (block_body(b).size() | 1) + 1);
        }
        // V at 0x8001, past the other odd blocks, among zeros; its top zone 0, so that the cell
        // word before the grid (a zero byte and V's header byte) and those around it lead to
        // pointer 0.
        ASSERT_LT(pointer, above);
        LevelBlock v_block = flat_block(0x0123);
        v_block.bottom.zone = 7;
        std::vector<u8> v_body = encoded(v_block);
        ASSERT_LT(v_body.size(), 128u);  // the grid's 64 cell words cover all of V
        image.banked(0xA000, v_pointer, v_body, {});
        ASSERT_TRUE(read.decode_block(v_block, 1, v_pointer, false, err)) << err;
        if (v_above) image.banked16(0xA000, above, v_pointer);

        LevelSet levels;
        levels.rom = &rom;
        for (int level = 1; level <= 4; ++level) {
            put_level_banks(image, level, 0x2000, level == 1 ? 0xA000 : 0x0000);
            std::vector<LevelBlock> blocks;
            for (int i = 0; i < (level == 1 ? 15 : 16); ++i) blocks.push_back(filler(i));
            blocks.insert(blocks.end(), odd.begin(), odd.end());
            if (level == 1) blocks.push_back(v_block);
            levels.maps.push_back(
                row_map(level, level == 1 ? static_cast<u16>(v_pointer + 1) : static_cast<u16>(0x0200 * level), blocks));
        }
        std::string report;
        ModPatch p = levels.build_patch(rom, report);
        if (v_above) {
            EXPECT_EQ(count_lines(report, "ERROR: Park 1: the cell at 7F82 next to the grid reads differently after the "
                                          "patch"),
                      1)
                << report;
            EXPECT_TRUE(p.chunks.empty());
            continue;
        }
        EXPECT_EQ(count_lines(report, "ERROR"), 0) << report;
        EXPECT_EQ(p.park_odd_base, 0xA000) << report;
        EXPECT_EQ(count_lines(report, "parks: 1 block(s) read from an odd pointer now lie behind an even one"), 1)
            << report;
        RomSet copy = rom;
        p.apply(copy);
        LevelSet patched;
        patched.rom = &copy;
        for (LevelMap const& m : levels.maps) {
            u16 const map_bank = patched.r16(static_cast<u32>(0xFEB2 + 2 * m.level));
            for (size_t c = 0; c < m.cells.size(); ++c) {
                u16 at = patched.cell_pointer(map_bank, static_cast<u16>(m.map_pointer + 2 * c));
                LevelBlock got;
                EXPECT_TRUE(patched.decode_block(got, m.level, at, false, err) && got == m.blocks[c])
                    << m.name << " cell " << c;
                bool const is_v = m.level == 1 && c + 1 == m.cells.size();
                if (is_v) {
                    EXPECT_EQ(at & 1, 0) << "V behind " << std::hex << at;
                } else if (c >= 16) {
                    EXPECT_EQ(at, m.blocks[c].pointer) << m.name << " cell " << c;
                }
            }
        }
    }
}

TEST(PatchPacking, TownAlternateBlocksPreferTheSecondSpace) {
    std::vector<LevelBlock> blocks;
    for (int i = 0; i < 20; ++i) blocks.push_back(raw_block(i, 0x1000));
    LevelSet levels;
    LevelMap m = row_map(0, 0x0180, blocks);
    // Blocks 0-17 wish for the second bank: 16 fit there, 16 and 17 fall back to the own space.
    for (int i = 0; i < 18; ++i) m.cell_alt[i] = 1;
    levels.maps.push_back(m);
    std::string report;
    ModPatch p = levels.build_patch(RomSet{}, report);
    EXPECT_EQ(count_lines(report, "ERROR"), 0) << report;
    std::vector<u8> bits{0xFF, 0xFF, 0x00};
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(patched_byte(p, 0x15F16 + i), bits[i]);
    EXPECT_EQ(count_lines(report, "Vantown: 1 map(s) relocated, 81920 bytes"), 1) << report;
}

TEST(PatchPacking, ScreenOverflowIsAnError) {
    std::vector<LevelBlock> blocks;
    for (int i = 0; i < 17; ++i) blocks.push_back(raw_block(i, 0x1000));
    LevelSet levels;
    levels.maps.push_back(row_map(0, 0x0180, {raw_block(99, 16)}));
    levels.maps.push_back(row_map(5, 0x0100, blocks));
    std::string report;
    ModPatch p = levels.build_patch(RomSet{}, report);
    EXPECT_TRUE(p.chunks.empty());
    EXPECT_EQ(count_lines(report, "Vantown: "), 1);
    EXPECT_EQ(count_lines(report,
                          "ERROR: Screen 5: the block data does not fit in the space available "
                          "(65536 bytes); use fewer distinct blocks"),
              1)
        << report;
    EXPECT_EQ(p.town_alt_base, 9);
}

TEST(PatchPacking, CellWordsCrossPagesAndChunksMerge) {
    // An image of the game's size, zeros but for Screen 5's banks: the cells around the grid
    // draw the bytes at block pointer 0, a block of zero words that the game reads 132 bytes of;
    // those stay where they are, and the blocks are packed after them.
    RomSet rom;
    rom.main_rom.assign(0x90000, 0);
    MainImage image(rom);
    put_level_banks(image, 5, 0x0000, 0x1000);
    LevelSet levels;
    levels.rom = &rom;
    // Two blocks of 15 bytes each (flat halves encode in 6): they decode again from the patch.
    // The second was read from an odd pointer and so is stored right after the first.
    LevelBlock odd = flat_block(0x0022);
    odd.pointer = 0x0001;
    LevelMap m = row_map(5, 0x1FFD, {flat_block(0x0011), odd});
    levels.maps.push_back(m);
    std::string report;
    ModPatch p = levels.build_patch(rom, report);
    EXPECT_EQ(count_lines(report, "ERROR"), 0) << report;
    EXPECT_EQ(patched_byte(p, LevelSet::rom_bank_offset(6) + 131), 0x00);  // the kept bytes' last
    // The second block starts at 0x93: its cell word at 0x1FFF has its high byte on the next page.
    u32 page = LevelSet::rom_bank_offset(0x1000), next = LevelSet::rom_bank_offset(0x1400);
    EXPECT_EQ(patched_byte(p, page + 0x1FFD), 0x84);
    EXPECT_EQ(patched_byte(p, page + 0x1FFE), 0x00);
    EXPECT_EQ(patched_byte(p, page + 0x1FFF), 0x93);
    EXPECT_EQ(patched_byte(p, next), 0x00);
    // One chunk holds the three bytes at the end of the page.
    bool merged = false;
    for (ModPatch::Chunk const& c : p.chunks) merged = merged || (c.offset == page + 0x1FFD && c.bytes.size() == 3);
    EXPECT_TRUE(merged);
    expect_sorted_and_disjoint(p);
}

// The cell above park 1's grid holds the odd pointer 1, whose block reads its stamp list
// (stamp 5 at its page's first byte, the end marker at the end of the page below) through the
// parks' odd-pointer bank. Park blocks read from an even or an odd pointer, or more than the
// park's own space holds, build: each keeps the parity of its pointer (the 17th block, from an
// even one, overflows into the shared space), and the cell draws as before, its list from the
// page below the shared space. Only blocks that no space holds refuse the build, with advice.
TEST(PatchRefusals, ParkBlocksAreRefusedOnlyWhenNoSpaceHoldsThem) {
    RomSet rom;
    rom.main_rom.assign(0x90000, 0);
    MainImage image(rom);
    put_level_banks(image, 1, 0x2000, 0x0000);
    put_cell_reading_below_the_odd_bank(image, 0x0000, 0x00FE);
    LevelSet unpatched;
    unpatched.rom = &rom;
    struct Case {
        int count;
        u16 second_from;  // the pointer the second block was read from
        bool builds;
    } const cases[] = {{2, 0x1000, true}, {2, 0x1001, true}, {17, 0x1000, true}, {17, 0x1001, true}, {40, 0x1001, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " blocks, the second from " << std::hex << c.second_from);
        std::vector<LevelBlock> blocks;
        for (int i = 0; i < c.count; ++i) blocks.push_back(raw_block(i, 0x1000));
        blocks[1].pointer = c.second_from;
        LevelSet levels;  // no ROM: the maps are not decoded again
        levels.maps.push_back(row_map(1, 0x0100, blocks));
        std::string report;
        ModPatch p = levels.build_patch(rom, report);
        if (!c.builds) {
            EXPECT_EQ(count_lines(report, "ERROR: Park 1: the block data does not fit in the space available ("), 1)
                << report;
            EXPECT_NE(report.find("bytes); use fewer distinct blocks\n"), std::string::npos) << report;
            EXPECT_TRUE(p.chunks.empty());
            continue;
        }
        EXPECT_EQ(count_lines(report, "ERROR"), 0) << report;
        bool const shared = c.second_from & 1 || c.count > 16;
        EXPECT_EQ(p.park_odd_base, shared ? ModPatch::PARK_SHARED_BANK : 0xA000);
        EXPECT_EQ(report.find("behind an even one"), std::string::npos) << report;
        RomSet copy = rom;
        p.apply(copy);
        LevelSet patched;
        patched.rom = &copy;
        patched.park_odd_bank = p.park_odd_base;
        EXPECT_EQ(patched.cell_pointer(0, 0x0102) & 1, c.second_from & 1);
        DrawnCell was = drawn_cell(unpatched, 1, 0, 0x00FE), is = drawn_cell(patched, 1, 0, 0x00FE);
        EXPECT_EQ(was.block.stamps, std::vector<u8>{5});
        EXPECT_TRUE(is.block == was.block);
        EXPECT_EQ(is.bytes, was.bytes);
    }
}

TEST(PatchRefusals, CorruptBlocksAndCellsAreErrors) {
    LevelBlock wide;  // every word its own high byte: a 259-byte top half
    for (int i = 0; i < 128; ++i) wide.top.tiles[i] = static_cast<u16>(0x0101 * i);
    wide.edited = true;
    LevelBlock fine = wide;
    std::swap(fine.top, fine.bottom);  // the bottom half needs no length byte

    struct Case {
        char const* what;
        LevelMap map;
        char const* error;  // nullptr: builds
    };
    LevelMap negative = row_map(1, 0x0100, {raw_block(1, 8)});
    negative.cells[0] = -1;
    LevelMap dangling = row_map(2, 0x0100, {raw_block(1, 8)});
    dangling.cells[0] = 1;
    Case cases[] = {
        {"top half of 259 bytes", row_map(3, 0x0100, {wide}),
         "ERROR: Park 3: block 0 encodes its top half in 259 bytes, more than the 255 a block can hold\n"},
        {"bottom half of 259 bytes", row_map(3, 0x0100, {fine}), nullptr},
        {"empty cell", negative, "ERROR: Park 1: cell 0,0 has no block\n"},
        {"dangling cell", dangling, "ERROR: Park 2: cell 0,0 has no block\n"},
        {"town cell below the bitmap", row_map(0, 0x017E, {raw_block(1, 8), raw_block(2, 8)}),
         "ERROR: Vantown: cell 0,0 at 017E lies outside the second-bank bitmap\n"},
        {"town cell past the bitmap", row_map(0, 0x0A7E, {raw_block(1, 8), raw_block(2, 8)}),
         "ERROR: Vantown: cell 1,0 at 0A80 lies outside the second-bank bitmap\n"},
        {"town cells at both ends", row_map(0, 0x0180, std::vector<LevelBlock>(1152, raw_block(1, 8))),
         nullptr},
    };
    for (Case const& c : cases) {
        LevelSet levels;
        levels.maps.push_back(c.map);
        std::string report;
        ModPatch p = levels.build_patch(RomSet{}, report);
        if (c.error) {
            EXPECT_EQ(report, c.error) << c.what;
            EXPECT_TRUE(p.chunks.empty()) << c.what;
        } else {
            EXPECT_EQ(count_lines(report, "ERROR"), 0) << c.what << ": " << report;
            EXPECT_FALSE(p.chunks.empty()) << c.what;
        }
    }
}
