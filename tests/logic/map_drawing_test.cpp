// Map block decoding, tile stamps and tile blocks of the high fixed program. Map blocks are
// cross-checked against the level-data library's decoder on the synthetic level world.
#include "data/leveldata.h"
#include "logic/ram_map.h"
#include "support/level_builder.h"
#include "support/level_world.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 UNPACK_MAP_BLOCK = 0xE82E, DRAW_MAP_OBJECT = 0xEC20, DRAW_TILE_BLOCK = 0xEAD4;
constexpr u16 NEXT_RANDOM = 0x9152, PARK_LEVEL = 0x90BA;
constexpr u8 RANDOM_BYTE = 0x2B;

// Continuation tables of the two run decoders: mode 0, 1, 2, 3.
const std::vector<u16> MAP_RUNS = {0, 22, 6, 18};
const std::vector<u16> MAP_RUNS_REPEAT = {0, 24, 6, 18};  // mode 1 without the ground lookup
const std::vector<u16> BLOCK_RUNS = {0, 22, 6, 18};

s8 variant(int k) { return static_cast<s8>((k * 5) % 9 - 4); }

// The level world's image in the harness's machine, with the decoder's fixed tables.
struct MapFixture : testing::Test {
    testsupport::LevelWorld world;
    LogicHarness h;
    std::vector<u16> stamps_drawn;

    void SetUp() override {
        world.image.fixed(0xFC74, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
        for (int k = 0; k < 32; ++k) world.image.fixed8(u16(0xFEE2 + k), u8(variant(k)));
        for (int m = 0; m < 4; ++m) world.image.fixed16(u16(0xFF02 + 2 * m), MAP_RUNS[size_t(m)]);
        ASSERT_EQ(world.rom.main_rom.size(), h.rom.main_rom.size());
        load_image();
        h.stand_in("F", NEXT_RANDOM, [] { T.r[0] = RANDOM_BYTE; });
        h.stand_in("F", DRAW_MAP_OBJECT, [this] { stamps_drawn.push_back(t11rt::rw(u16(T.r[6] + 2))); });
    }
    // The machine reads the image in place: copy the world's bytes into it.
    void load_image() { std::copy(world.rom.main_rom.begin(), world.rom.main_rom.end(), h.rom.main_rom.begin()); }

    u16 ground(int level, int code) {
        const u16 table = world.image.get16(u32(0xFF54 + 2 * level));
        return t11rt::rw(u16(table + 2 * code));
    }
};

struct BlockCase {
    const char* what;
    int level;
    u16 cursor;    // the map entry's address
    bool bottom;
    u16 row;       // cell row of the half's top row (bit 5 picks the playfield half)
    u8 column;     // column byte of the block's left edge
};

TEST_F(MapFixture, HalvesMatchTheLevelLibrary) {
    // A block with every run mode, a count-0 run and ground codes under colour bits, behind a
    // town cell word of its own.
    std::vector<u8> top = {0x43, 0x05,              // mode 1: ground code 5 three times
                           0xC4, 0xFE,              // mode 3: FE FF 100 101
                           0x82, 0x02, 0x38, 0x03, 0x0C,  // mode 2: 3802 (ground 2), 0C03
                           0x02, 0x07, 0x08,        // mode 0: 0C07 0C08
                           0x40, 0x01};             // mode 1, count 0: 0C01 to the end
    std::vector<u8> bottom = {0x80, 0x09, 0x00, 0xC0, 0x00};  // 0009, then mode 3 from 0000
    std::vector<u8> custom = {0x06, 0x11, u8(top.size())};
    custom.insert(custom.end(), top.begin(), top.end());
    custom.insert(custom.end(), bottom.begin(), bottom.end());
    world.image.banked(0x1400, 0x1000, custom);
    world.image.banked16(0x2400, 0x0300, 0x1000);
    // A level mod that moved the alternate town blocks and the odd park blocks.
    testsupport::BlockSpec moved = world.c;
    moved.top = testsupport::ramp_half(0x1200);
    world.image.banked(0x7000, 0x0040, testsupport::block_body(moved));
    testsupport::BlockSpec odd = world.d;
    odd.bottom = testsupport::ramp_half(0x0004, 0);
    odd.stamps = {3, 7};
    testsupport::put_block(world.image, 0x6800, 0x0031, odd);
    load_image();

    const BlockCase cases[] = {
        {"town block A, top", 0, 0x0180, false, 0, 0x00},
        {"town block A, bottom, second half", 0, 0x0180, true, 40, 0x60},
        {"town block B with stamps", 0, 0x0182, false, 16, 0xE0},
        {"alternate town cell C", 0, 0x018C, true, 8, 0x20},
        {"all run modes, top", 0, 0x0300, false, 0, 0x40},
        {"all run modes, bottom", 0, 0x0300, true, 56, 0xA0},
        {"park block P2", 1, 0x0200, false, 0, 0x00},
        {"odd-pointer park block D", 1, 0x0202, true, 40, 0x80},
        {"park 4 block P3", 4, 0x0A04, false, 32, 0xC0},
        {"screen 5 block E", 5, 0x1000, true, 8, 0x00},
    };
    for (u16 alt_base : {u16(0x6000), u16(0x7000)}) {
        for (u16 odd_base : {u16(0xA000), u16(0x6800)}) {
            t11rt::g_patch_town_alt_base = alt_base;
            t11rt::g_patch_park_odd_base = odd_base;
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << c.what << ", bases " << std::hex << alt_base << " " << odd_base);
                for (u16 table : {u16(0), u16(1)}) {
                    for (int m = 0; m < 4; ++m)
                        world.image.fixed16(u16(0xFF02 + 2 * m), (table ? MAP_RUNS_REPEAT : MAP_RUNS)[size_t(m)]);
                    load_image();
                    h.machine->reset();
                    stamps_drawn.clear();
                    h.set_ram8(ram::level, u8(c.level));
                    h.set_ram16(ram::map_block_cursor, c.cursor);
                    h.set_ram16(ram::map_half_addr, u16(c.row << 8 | (c.bottom ? 0x800 : 0)));
                    h.set_ram8(ram::map_column_byte, c.column);
                    h.set_ram16(ram::map_ground_table, world.image.get16(u32(0xFF54 + 2 * c.level)));
                    h.set_ram16(ram::variant_counter, 0x0123);
                    // The town's bitmap byte of the cell, as town_alt_cell_bit sets it; the parks
                    // and screens keep whatever byte it named last (here one with the bit clear).
                    const int cell = c.level == 0 ? (c.cursor - 384) >> 1 : 0x200;
                    h.set_ram16(ram::town_cell, u16(0x7F16 + (cell >> 3)));
                    h.set_ram8(ram::town_cell_bit, u8(1 << (cell & 7)));
                    T.r[6] = 0x0F00;
                    auto run = h.call(UNPACK_MAP_BLOCK);
                    ASSERT_TRUE(run.finished);

                    // What the library reads for the same block.
                    const u16 map_bank = world.image.get16(u32(0xFEB2 + 2 * c.level));
                    const u16 block_pointer = world.image.get16(u32(
                        LevelSet::rom_bank_offset(u16(map_bank + (c.cursor >> 13) * 0x400)) + (c.cursor & 0x1FFF)));
                    const bool alt = c.level == 0 && c.cursor == 0x018C;
                    LevelSet set;
                    set.rom = &h.rom;
                    set.town_alt_bank = alt_base;
                    set.park_odd_bank = odd_base;
                    LevelBlock block;
                    std::string err;
                    ASSERT_TRUE(set.decode_block(block, c.level, block_pointer, alt, err)) << err;
                    const BlockHalf& half = c.bottom ? block.bottom : block.top;

                    u16 counter = u16(0x0123 + RANDOM_BYTE);
                    const u16* page = h.board().playfield_ram[c.row >> 5 & 1];
                    int mismatches = 0;
                    for (int i = 0; i < 128; ++i) {
                        const u16 w = half.tiles[size_t(i)];
                        u16 want = w;
                        const u16 g = (w & 0x7FF) <= 15 ? ground(c.level, w & 0x7FF) : 0;
                        if (g) {
                            counter = u16((counter + 1) & 31);
                            want = u16((g | (w & 0xF800)) + variant(counter));
                        }
                        const int r = (c.row & 31) + i / 16, col = (c.column / 2 + i % 16) & 127;
                        mismatches += page[r * 128 + col] != want;
                    }
                    EXPECT_EQ(mismatches, 0);
                    EXPECT_EQ(h.ram16(ram::variant_counter), counter);
                    EXPECT_EQ(h.ram8(ram::zone_table + 8 * (c.row / 8) + c.column / 32), half.zone);
                    std::vector<u16> want_stamps;
                    for (u8 s : block.stamps) want_stamps.push_back(u16(s8(s)));
                    EXPECT_EQ(stamps_drawn, want_stamps);
                    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1800);
                    EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x3C00);
                    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x1800));
                    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x3C00));
                    EXPECT_EQ(h.board().video_page, 2 + (c.row >> 5 & 1));
                    EXPECT_EQ(T.r[6], 0x0F00);
                }
            }
        }
    }
    t11rt::g_patch_town_alt_base = 0x6000;
    t11rt::g_patch_park_odd_base = 0xA000;
}

TEST_F(MapFixture, ParkLevelWithASetBitmapBitReadsTheAlternateBase) {
    h.set_ram8(ram::level, 1);
    h.set_ram16(ram::map_block_cursor, 0x0200);            // P2 at an even pointer
    h.set_ram16(ram::map_ground_table, 0);
    h.set_ram16(ram::town_cell, 0x7F16);                    // the town bitmap byte of cell C
    h.set_ram8(ram::town_cell_bit, 0x40);
    testsupport::put_block(world.image, 0x6000, 0x0410, world.b);
    load_image();
    T.r[6] = 0x0F00;
    ASSERT_TRUE(h.call(UNPACK_MAP_BLOCK).finished);
    // Block P2's pointer read in the alternate bank: the library's alternate read agrees.
    LevelSet set;
    set.rom = &h.rom;
    LevelBlock block;
    std::string err;
    ASSERT_TRUE(set.decode_block(block, 1, 0x0410, true, err)) << err;
    EXPECT_EQ(block.top.tiles, world.b.top);
    EXPECT_EQ(h.ram8(ram::zone_table), block.top.zone);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(h.board().playfield_ram[0][i / 16 * 128 + i % 16], block.top.tiles[size_t(i)]) << i;
}

TEST_F(MapFixture, UnknownRunContinuationLeavesTheRoutine) {
    world.image.fixed16(0xFF02, 12);                         // mode 0 continues at F:E9D6
    load_image();
    h.stand_in("F", 0xE9D6, [] { T.r[6] = 0x0F00; logic::returned(0xFFF0); });
    h.set_ram8(ram::level, 0);
    h.set_ram16(ram::map_block_cursor, 0x0180);
    T.r[6] = 0x0F00;
    ASSERT_TRUE(h.call(UNPACK_MAP_BLOCK).finished);
    EXPECT_EQ(h.count(0xE9D6), 1);
}

// ---------------------------------------------------------------------------------------------
// Tile stamps

struct StampFixture : testing::Test {
    LogicHarness h;
    std::vector<u8> park_seen;

    // Stamps 0-3 (kind, shape, column offset, row offset) and shapes 0-2 with their variants:
    //   shape 0: 2 x 3, base 0x4000, variants at 0x4000:4200 and (page 1) 0x4400:4300
    //   shape 1: 4 x 3, base 0x6000, variant v at 0x6000:4400 + 0x40 v, words 0x21 + 0x10 v ...
    //   shape 2: 1 x 2, base 0x4000, variant v at 0x4000:4500 + 0x10 v, words 0x51 + 0x10 v ...
    void SetUp() override {
        auto& im = h.image;
        im.fixed_words(0xFF12, {0, 0, 30, 54, 10});    // kinds 0, 1 park; 2 item; 3 level; 4 none
        im.fixed_bytes(0xFC6C, {0, 0, 0, 0x08});       // kind 3 tests bit 3
        im.fixed_bytes(0xFC70, {0, 0, 0x04, 0});       // kind 2 tests bit 2
        im.fixed_bytes(0xFE7C, {1, 2, 3});
        auto stamp = [&](int n, std::vector<u8> e) { im.window_bytes(0x8000, u16(0x4B58 + 4 * n), e); };
        stamp(0, {0, 0, 3, 2});
        stamp(1, {2, 1, 14, 6});
        stamp(2, {3, 2, 0, 9});
        stamp(3, {4, 0, 0, 0});
        im.window_bytes(0x8000, 0x4BC0, {2, 4, 1});
        im.window_bytes(0x8000, 0x4BCB, {3, 3, 2});
        im.window_bytes(0x8000, 0x4BD6, {0, 1, 0});
        im.window_words(0x8000, 0x4BE2, {0x0100, 0x0110, 0x0120});
        im.window_words(0x8000, 0x4100, {0x0200, 0x2300});
        im.window_words(0x8000, 0x4110, {0x0400, 0x0440, 0x0480});
        im.window_words(0x8000, 0x4120, {0x0500, 0x0510, 0x0520});
        im.window_words(0x4000, 0x4200, {0x0001, 0x0000, 0x0802, 0x8003, 0x7FFF, 0x0006});
        im.window_words(0x4400, 0x4300, {0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016});
        for (int v = 0; v < 3; ++v) {
            for (int k = 0; k < 12; ++k) im.window16(0x6000, u16(0x4400 + 0x40 * v + 2 * k), u16(0x21 + 0x10 * v + k));
            im.window_words(0x4000, u16(0x4500 + 0x10 * v), {u16(0x51 + 0x10 * v), u16(0x52 + 0x10 * v)});
        }
        h.stand_in("F", PARK_LEVEL, [this] {
            park_seen.push_back(h.ram8(ram::park_number));
            T.r[0] = 2;
           
        });
    }

    // Fills the first playfield half with map tiles carrying colour and priority bits, then
    // pushes stamp n for the half at `half` (bit 11 = bottom) and column byte `column`.
    void prepare(int n, u16 half, u8 column) {
        for (int i = 0; i < 0x1000; ++i) h.board().playfield_ram[0][i] = map(i / 128, i % 128);
        h.set_ram16(ram::map_half_addr, half);
        h.set_ram8(ram::map_column_byte, column);
        h.set_ram8(ram::park_number, 3);
        T.r[6] = 0x0F00;
        for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x1110 * r);
        h.push_args({u16(s16(s8(n)))});
    }
    void draw(int n, u16 half, u8 column) {
        prepare(n, half, column);
        ASSERT_TRUE(h.call(DRAW_MAP_OBJECT).finished);
        EXPECT_EQ(T.r[6], 0x0EFE);
        for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x1110 * r)) << r;
    }
    u16 cell(int row, int col) { return h.board().playfield_ram[0][row * 128 + (col & 127)]; }
    static u16 map(int row, int col) { return u16(0x4000 * (row & 3) | 0x0800 * (col & 7) | (row * 3 + col)); }
    static u16 stamped(u16 word, int row, int col) { return u16(word | (map(row, col) & 0xF800)); }
};

TEST_F(StampFixture, ParkStampDrawsTheLayoutsVariantOverTheMapColours) {
    draw(0, 0x0000, 0x20);  // block at cell column 16, top half
    EXPECT_EQ(park_seen, std::vector<u8>{0});  // park_level sees the kind as the park
    EXPECT_EQ(h.ram8(ram::park_number), 3);
    // Layout 2: variant 1, rows 2 and 3, columns 19-21.
    EXPECT_EQ(cell(2, 19), stamped(0x0011, 2, 19));
    EXPECT_EQ(cell(2, 21), stamped(0x0013, 2, 21));
    EXPECT_EQ(cell(3, 19), stamped(0x0014, 3, 19));
    EXPECT_EQ(cell(3, 21), stamped(0x0016, 3, 21));
    EXPECT_EQ(cell(3, 22), map(3, 22));
    EXPECT_EQ(cell(1, 19), map(1, 19));
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x4400));
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x4800));
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x4400);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x4800);
}

TEST_F(StampFixture, CellWordsSecondBankAndClipping) {
    h.stand_in("F", PARK_LEVEL, [] { T.r[0] = 1; });  // variant 0
    draw(0, 0x0000, 0x00);
    // Row 2: 0001; a zero word (no cell, no column step); 0802 as code 2 of the second bank.
    EXPECT_EQ(cell(2, 3), stamped(0x0001, 2, 3));
    EXPECT_EQ(cell(2, 4), stamped(0x0402, 2, 4));
    EXPECT_EQ(cell(2, 5), map(2, 5));
    // Row 3: 8003 unchanged (bit 15), 7FFF as 0x3FF + 0x400, 0006.
    EXPECT_EQ(cell(3, 3), stamped(0x8003, 3, 3));
    EXPECT_EQ(cell(3, 4), stamped(0x07FF, 3, 4));
    EXPECT_EQ(cell(3, 5), stamped(0x0006, 3, 5));

    // Shape 1 at row 6 of a top half: rows 6 and 7 only; columns wrap within the row.
    h.set_ram8(ram::equipment_bits, 0);
    h.set_ram8(u16(ram::equipment - 4 + 2), 0);
    draw(1, 0x0000, 0xF8);  // block at column 124: stamp columns 138-140 wrap to 10-12
    EXPECT_EQ(cell(6, 10), stamped(0x21, 6, 10));
    EXPECT_EQ(cell(7, 12), stamped(0x26, 7, 12));
    EXPECT_EQ(cell(8, 10), map(8, 10));
    // In the bottom half its first two rows are skipped with their data.
    draw(1, 0x0800, 0xF8);
    EXPECT_EQ(cell(7, 10), map(7, 10));
    EXPECT_EQ(cell(8, 10), stamped(0x27, 8, 10));
    EXPECT_EQ(cell(9, 12), stamped(0x2C, 9, 12));
    EXPECT_EQ(cell(10, 10), map(10, 10));

    // Shape 2 at row 9 draws nothing in a top half and row 9 in the bottom half.
    h.set_ram8(ram::park_level, 0);
    draw(2, 0x0000, 0x00);
    EXPECT_EQ(cell(9, 0), map(9, 0));
    draw(2, 0x0800, 0x00);
    EXPECT_EQ(cell(9, 0), stamped(0x51, 9, 0));
    EXPECT_EQ(cell(9, 1), stamped(0x52, 9, 1));
    EXPECT_EQ(cell(8, 0), map(8, 0));
}

TEST_F(StampFixture, KindsPickVariantsOrNothing) {
    struct Case {
        const char* what;
        u8 bits, item_level, park_level;
        int stamp;
        u16 first;  // the stamp's first cell code, 0 = nothing drawn
    };
    const Case cases[] = {
        {"item at level 1", 0x00, 1, 0, 1, 0x31},
        {"item at level 2", 0x00, 2, 0, 1, 0x41},
        {"item owned", 0x04, 1, 0, 1, 0},
        {"item at level 3", 0x00, 3, 0, 1, 0x21},
        {"item level negative", 0x00, 0xFF, 0, 1, 0x21},
        {"park level 1", 0x00, 0, 1, 2, 0x61},
        {"park level 2", 0x00, 0, 2, 2, 0x71},
        {"park level, mask bit set", 0x08, 0, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.set_ram8(ram::equipment_bits, c.bits);
        h.set_ram8(u16(ram::equipment - 4 + 2), c.item_level);  // byte 0x0258 + kind 2
        h.set_ram8(ram::park_level, c.park_level);
        const int row = c.stamp == 1 ? 6 : 9, col = c.stamp == 1 ? 14 : 0;
        draw(c.stamp, c.stamp == 1 ? 0x0000 : 0x0800, 0x00);
        EXPECT_EQ(cell(row, col), c.first ? stamped(c.first, row, col) : map(row, col));
    }
}

TEST_F(StampFixture, UnknownKindLeavesTheRoutine) {
    h.stand_in("F", 0xECA4, [] { T.r[6] = 0x0EFE; logic::returned(0xFFF0); });
    prepare(3, 0x0000, 0x00);
    ASSERT_TRUE(h.call(DRAW_MAP_OBJECT).finished);
    EXPECT_EQ(h.count(0xECA4), 1);
    EXPECT_EQ(cell(0, 0), map(0, 0));
}

TEST_F(StampFixture, SweepKeepsTheStamp) {
    testsupport::SweepOptions o;
    o.setup = [this] { prepare(1, 0x0800, 0x10); };
    o.irq.body = [this] { h.set_ram16(0x0700, u16(h.ram16(0x0700) + 1)); };
    auto sweep = h.sweep(DRAW_MAP_OBJECT, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0700, 0x0701}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

// ---------------------------------------------------------------------------------------------
// Tile blocks

struct TileBlockFixture : testing::Test {
    LogicHarness h;

    // Header at F:9100, data at F:9110: three rows of four cells from text row 2, column 60.
    void SetUp() override {
        for (int m = 0; m < 4; ++m) h.image.fixed16(u16(0xFF0A + 2 * m), BLOCK_RUNS[size_t(m)]);
        h.image.fixed_words(0x9100, {0x9110, u16(0x2000 + 2 * 128 + 2 * 60 + 1), 3, 4});
        h.image.fixed_bytes(0x9110, {
            0x03, 0x41, 0x42, 0x43,        // mode 0: 41 42 43
            0xC3, 0x47,                    // mode 3: 47 48 49, the run goes on into row 2
            0x82, 0x49, 0x01, 0x00, 0x02,  // mode 2: 0149 (transparent), 0200
            0x44, 0x05,                    // mode 1: 05 x 4 (high byte 0 again)
        });
    }
    void run(u16 erase, u16 attr) {
        h.set_ram16(ram::text_attr, attr);
        h.select_banks(0x2400, 0x2C00);
        T.r[6] = 0x0F00;
        h.push_args({0x9100, erase});
        auto r = h.call(DRAW_TILE_BLOCK);
        ASSERT_TRUE(r.finished);
    }
    u16 text(int row, int col) { return h.board().alpha_ram[row * 64 + col]; }
};

TEST_F(TileBlockFixture, DrawsWithTheAttributeInTheRunningWordAndErasesTheSameCells) {
    for (auto& w : h.board().alpha_ram) w = 0x7777;
    run(0, 0xA000);
    // Three rows from column 60; the runs go on from row to row, keeping the high byte.
    EXPECT_EQ(text(2, 60), 0xA041);
    EXPECT_EQ(text(2, 61), 0xA042);
    EXPECT_EQ(text(2, 62), 0xA043);
    EXPECT_EQ(text(2, 63), 0xA047);
    EXPECT_EQ(text(3, 60), 0xA048);
    EXPECT_EQ(text(3, 61), 0xA049);
    EXPECT_EQ(text(3, 62), 0x7777);    // 0149: transparent
    EXPECT_EQ(text(3, 63), 0xA200);
    for (int c = 60; c < 64; ++c) EXPECT_EQ(text(4, c), 0xA205) << c;  // new low byte, high byte and attribute kept
    EXPECT_EQ(text(2, 59), 0x7777);
    EXPECT_EQ(text(5, 60), 0x7777);
    EXPECT_EQ(h.ram16(0x0F00 - 2), 0x9106);   // the header argument was advanced by 6
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x2400);
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x2C00));
    EXPECT_EQ(h.board().video_page, 0);

    run(1, 0xA000);
    for (int r = 2; r <= 4; ++r)
        for (int c = 60; c < 64; ++c) EXPECT_EQ(text(r, c), (r == 3 && c == 62) ? 0x7777 : 0) << r << " " << c;
}

TEST_F(TileBlockFixture, ZeroRowsOrWidthDrawNothing) {
    for (std::vector<u16> dims : {std::vector<u16>{0, 4}, {3, 0}, {u16(-1), 4}}) {
        h.image.fixed_words(0x9104, dims);
        for (auto& w : h.board().alpha_ram) w = 0x7777;
        run(0, 0);
        EXPECT_TRUE(std::all_of(std::begin(h.board().alpha_ram), std::end(h.board().alpha_ram),
                                [](u16 w) { return w == 0x7777; }));
    }
}

// ---------------------------------------------------------------------------------------------
// Preemption sweeps: an interrupt at any sync point leaves the result as it was.

TEST_F(TileBlockFixture, SweepKeepsTheBlock) {
    testsupport::SweepOptions o;
    o.setup = [this] {
        h.set_ram16(ram::text_attr, 0x2000);
        h.select_banks(0x2400, 0x2C00);
        T.r[6] = 0x0F00;
        h.push_args({0x9100, 0});
    };
    o.irq.body = [this] { h.set_ram16(0x0700, u16(h.ram16(0x0700) + 1)); };
    auto sweep = h.sweep(DRAW_TILE_BLOCK, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0700, 0x0701}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

TEST_F(MapFixture, SweepKeepsTheHalfBlock) {
    testsupport::SweepOptions o;
    o.setup = [this] {
        h.set_ram8(ram::level, 0);
        h.set_ram16(ram::map_block_cursor, 0x0182);
        h.set_ram16(ram::map_half_addr, 0x0800);
        h.set_ram16(ram::map_ground_table, 0x9000);
        T.r[6] = 0x0F00;
    };
    o.irq.body = [this] { h.set_ram16(0x0700, u16(h.ram16(0x0700) + 1)); };
    o.syncs = 400;
    auto sweep = h.sweep(UNPACK_MAP_BLOCK, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0700, 0x0701}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

}  // namespace
