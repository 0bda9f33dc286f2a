// The ground probe and the terrain codes on a synthetic playfield whose every cell holds its
// own number: the cells and video addresses the probe reads for points on tile corners and
// edges and across the playfield's wrap, the priority latch, and the terrain words and event
// bytes of both tables.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 PROBE = 0x934C, CODES = 0x944C;
constexpr u16 PAGE_A = 0x0800, PAGE_B = 0x0C00;

// Playfield cell of a probe point: column = bits 9-15 of x, row from the top = 63 - bits 9-14
// of y.
struct Cell {
    int column, row;
};
Cell cell_of(u16 x, u16 y) { return {x >> 9 & 127, 63 - (y >> 9 & 63)}; }

class GroundProbe : public testing::Test {
protected:
    LogicHarness h;

    void SetUp() override {
        T.r[6] = 0x0F00;
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 128; ++c) word(c, r) = u16(r * 128 + c);
    }
    u16& word(int c, int r) { return h.board().playfield_ram[r / 32][(r % 32) * 128 + c]; }
    void skater(u16 x, u16 y, u16 z, s8 vx, s8 vy, s8 vz) {
        h.set_ram16(ram::obj_x, x);
        h.set_ram16(ram::obj_y, y);
        h.set_ram16(ram::obj_height, z);
        h.set_ram16(ram::slope_vector, u16(u8(vx) << 8 | 0x7F));
        h.set_ram16(u16(ram::slope_vector + 2), u16(u8(vy) << 8 | 0x55));
        h.set_ram16(u16(ram::slope_vector + 4), u16(u8(vz) << 8 | 0xAA));
    }
};

TEST_F(GroundProbe, PointsAndAddresses) {
    struct Case {
        u16 x, y, z;
        s8 vx, vy, vz;
    };
    const Case CASES[] = {
        {0x0000, 0x0000, 0x0000, 0, 0, 0},          // three points in one cell
        {0x1600, 0x0D00, 0x0000, 64, 0, 0},         // tile corner: x sum 0x2000, y sum 0x1000
        {0x15FF, 0x0CFF, 0x0000, 64, 32, 0},        // one unit short of the corner
        {0xF600, 0x1000, 0x0200, 64, -16, 8},       // x sums wrap at 16 bits into column 0
        {0x0100, 0x7C00, 0x0300, -3, 120, 127},     // rows across the top of page 2 into page 3
        {0x4000, 0xFD00, 0x0000, 0, -64, 0},        // below the bottom row: back to the top
        {0x7A00, 0x3E00, 0xFF00, -128, -128, -128}, // largest steps backwards
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << std::hex << c.x << " " << c.y << " " << c.z);
        skater(c.x, c.y, c.z, c.vx, c.vy, c.vz);
        for (u16 a = 0x0214; a < 0x021E; a += 2) h.set_ram16(a, 0x1234);
        h.set_ram16(0x021C, 0x1234);
        ASSERT_TRUE(h.call(PROBE).finished);
        const u16 dx = u16(8 * c.vx), dy = u16(8 * (c.vy + c.vz));
        const u16 bx = u16(c.x + 0x0A00), by = u16(c.y + c.z + 0x0300);
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE(k);
            const Cell cell = cell_of(u16(bx + (k - 2) * dx), u16(by + (k - 2) * dy));
            EXPECT_EQ(h.ram16(u16(0x0300 + 2 * k)), cell.row * 128 + cell.column);
            EXPECT_EQ(h.ram16(u16(0x0306 + 2 * k)), (cell.row % 32) * 256);
            EXPECT_EQ(h.ram16(u16(0x030C + 2 * k)), cell.column * 512);
            EXPECT_EQ(h.ram16(u16(0x0312 + 2 * k)), cell.row * 256);
        }
        const Cell under = cell_of(bx, by), behind = cell_of(u16(bx - dx), u16(by - dy));
        EXPECT_EQ(h.ram16(0x0212), dy);
        EXPECT_EQ(T.r[5], dx);
        EXPECT_EQ(h.ram16(0x0218), under.row * 256);
        EXPECT_EQ(h.ram16(0x021E), (under.row % 32) * 256);
        EXPECT_EQ(h.ram16(0x0220), under.column * 512);
        for (u16 a = 0x0214; a <= 0x021C; a += 2) {
            if (a != 0x0218) { EXPECT_EQ(h.ram16(a), 0x1234) << a; }
        }
        EXPECT_EQ(h.ram8(ram::edge_mode_state), 0);
        EXPECT_EQ(h.ram8(ram::terrain_codes + 1), 0xFD);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), PAGE_A);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), PAGE_B);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(PAGE_A));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(PAGE_B));
        EXPECT_EQ(h.board().video_page, 2 + behind.row / 32);
        EXPECT_EQ(h.ram16(ram::video_page_copy), 2 + behind.row / 32);
    }
}

// Priority bits: the latch keeps bits 6 and 7 of the tiles' high bytes; the edge words name the
// last point (in the order ahead, under, behind) whose tile has bit 14.
TEST_F(GroundProbe, PriorityLatchAndEdgeWords) {
    skater(0x2000, 0x2000, 0, 64, 0, 0);  // points in columns 21, 20, 19, one row
    const Cell ahead = cell_of(0x2A00 + 0x200, 0x2300);
    const Cell under = cell_of(0x2A00, 0x2300);
    struct Case {
        u16 ahead_bits, under_bits, behind_bits;
        u8 latch;
        int edge;  // point of the edge words, 0 none
    };
    const Case CASES[] = {
        {0x4000, 0, 0, 0x40, 3},
        {0x4000, 0x4000, 0x8000, 0xC0, 2},
        {0, 0x8000 | 0x3000, 0, 0x80, 0},
        {0xC000, 0, 0x4000, 0xC0, 1},
    };
    for (const Case& c : CASES) {
        SetUp();
        word(ahead.column, ahead.row) |= c.ahead_bits;
        word(under.column, under.row) |= c.under_bits;
        word(under.column - 1, under.row) |= c.behind_bits;
        for (u16 a : {0x0214, 0x021A, 0x021C}) h.set_ram16(a, 0x1234);
        ASSERT_TRUE(h.call(PROBE).finished);
        EXPECT_EQ(h.ram8(ram::edge_mode_state), c.latch);
        if (c.edge == 0) {
            for (u16 a : {0x0214, 0x021A, 0x021C}) EXPECT_EQ(h.ram16(a), 0x1234);
        } else {
            EXPECT_EQ(h.ram16(0x0214), (under.column + c.edge - 2) * 512);
            EXPECT_EQ(h.ram16(0x021A), under.row * 256);
            EXPECT_EQ(h.ram16(0x021C), 0x2300);
        }
        EXPECT_EQ(h.ram16(0x0302), word(under.column - 1, under.row));
    }
}

class TerrainCodes : public GroundProbe {
protected:
    void SetUp() override {
        GroundProbe::SetUp();
        logic::g_cheat_no_water = logic::g_cheat_no_bushes = false;
        h.set_ram16(ram::terrain_bank_a, 0x0100);
        h.set_ram16(ram::terrain_bank_b, 0x1000);
    }
    void TearDown() override { logic::g_cheat_no_water = logic::g_cheat_no_bushes = false; }
    void tables(u16 index, u8 first, u8 second) {
        h.image.window8(PAGE_A, u16(0x4000 + index), first);
        h.image.window8(PAGE_B, u16(0x6000 + index), second);
    }
};

TEST_F(TerrainCodes, WordsAndEvents) {
    // Behind: first bank tile 5; under: second bank tile 0x3FF with priority bits; ahead: first
    // bank with bit 11 set (only bits 0-9 and 10 count).
    h.set_ram16(0x0302, 0x0005);
    h.set_ram16(0x0304, 0xC7FF);
    h.set_ram16(0x0306, 0x0803);
    tables(0x0105, 0x39, 0x83);
    tables(0x13FF, 0x87, 18);
    tables(0x0103, 0x07, 0x00);
    struct Case {
        u8 mode;
        u16 behind, under, ahead;
    };
    const Case CASES[] = {
        {0, 0x0039, 0xFF87, 0x0007},
        {1, 0x0039, 0xFF87, 0x0007},
        {2, 0x0003, 0xFF87, 0x0007},  // 0x83 replaces on the front layer; 18 is an event
    };
    for (const Case& c : CASES) {
        h.set_ram16(0x0302, 0x0005);
        h.set_ram16(0x0304, 0xC7FF);
        h.set_ram16(0x0306, 0x0803);
        h.set_ram8(ram::edge_mode_state + 1, c.mode);
        h.select_banks(0, 0);
        ASSERT_TRUE(h.call(CODES).finished);
        EXPECT_EQ(h.ram16(0x0302), c.behind) << int(c.mode);
        EXPECT_EQ(h.ram16(0x0304), c.under) << int(c.mode);
        EXPECT_EQ(h.ram16(0x0306), c.ahead) << int(c.mode);
        EXPECT_EQ(h.ram8(ram::tile_events), 18);
        EXPECT_EQ(h.ram8(ram::tile_events + 1), 18);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), PAGE_A);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), PAGE_B);
    }
}

TEST_F(TerrainCodes, ExtrasClearWaterAndBushes) {
    struct Case {
        u8 event;
        bool no_water, no_bushes;
        u8 seen;
    };
    const Case CASES[] = {
        {18, true, false, 0}, {18, false, true, 18}, {11, false, true, 0},
        {11, true, false, 11}, {12, true, true, 12},
    };
    for (const Case& c : CASES) {
        for (u16 a = 0x0302; a <= 0x0306; a += 2) h.set_ram16(a, 0x0040);
        tables(0x0140, 0x02, c.event);
        h.set_ram8(ram::edge_mode_state + 1, 2);
        logic::g_cheat_no_water = c.no_water;
        logic::g_cheat_no_bushes = c.no_bushes;
        ASSERT_TRUE(h.call(CODES).finished);
        EXPECT_EQ(h.ram8(ram::tile_events), c.seen) << int(c.event);
        EXPECT_EQ(h.ram8(ram::tile_events + 1), c.seen) << int(c.event);
        EXPECT_EQ(h.ram16(0x0304), 0x0002);
    }
}

}  // namespace

namespace {

constexpr u16 TRACE = 0x9C5E, DROP = 0x9DE4;
constexpr u8 WALL = 0x07;  // terrain byte of the background tile: a wall, climbed through

// Traces over a playfield of background walls (tile 0) with chosen tiles.
class Trace : public TerrainCodes {
protected:
    void SetUp() override {
        TerrainCodes::SetUp();
        h.set_ram16(ram::terrain_bank_a, 0);
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 128; ++c) word(c, r) = 0;
        tables(0, WALL, 0);
        std::vector<u16> levels;
        for (int i = 0; i < 16; ++i) levels.push_back(u16(-1536 + 512 * i));
        h.image.fixed_words(0xFCB0, levels);
        h.set_ram8(ram::level, 1);
    }
    // Tile `index` at column c, row r, with its two table bytes.
    void tile(int c, int r, u16 tile_word, u8 first, u8 second = 0) {
        word(c, r) = tile_word;
        tables(tile_word & 0x3FF, first, second);
    }
    u16 trace(int row, int column, u16 step, u16 limit) {
        h.set_ram16(0x0218, u16(row * 256));
        h.set_ram16(0x0212, step);
        T.r[0] = u16((row % 32) * 256);
        T.r[1] = u16(column * 512);
        T.r[2] = 0x2222, T.r[3] = 0x3333, T.r[4] = 0x4444, T.r[5] = 0x5555;
        T.r[6] = 0x0F00;
        h.select_banks(PAGE_A, PAGE_B);  // the callers' pages
        h.push_args({limit});
        EXPECT_TRUE(h.call(TRACE).finished);
        EXPECT_EQ(T.r[6], 0x0EFE);
        EXPECT_EQ(T.r[1], u16(column * 512));
        EXPECT_EQ(T.r[2], 0x2222);
        EXPECT_EQ(T.r[3], 0x3333);
        EXPECT_EQ(T.r[4], 0x4444);
        EXPECT_EQ(T.r[5], 0x5555);
        return T.r[0];
    }
};

TEST_F(Trace, SurfacesByLimit) {
    struct Case {
        const char* what;
        u8 level, mode;
        u16 height;         // ground point's height
        int start, found;   // rows (step down one row per tile)
        u16 tile_word;
        u8 first, second;
        u16 limit, code, traced;
    };
    const u16 DOWN = 0x7FFD;
    const Case CASES[] = {
        {"flat, no level", 1, 0, 0x0345, 10, 14, 1, 0x78, 0, DOWN, 0x0078, 0xFC8A},
        {"flat level 3", 1, 0, 0x0345, 10, 14, 1, 0x18, 0, DOWN, 0x0018, 0},
        {"wall 63 ends", 1, 0, 0x0345, 10, 12, 1, 0x3F, 0, DOWN, 0x003F, 0x008A},
        {"slope, bit 7", 1, 0, 0x0200, 10, 11, 1, 0xAA, 0, DOWN, 0x002A, 0x0000},
        {"front layer", 1, 2, 0x0200, 10, 11, 1, 0x78, 0x83, DOWN, 0x0003, 0x0000},
        {"behind layer", 1, 1, 0x0200, 10, 11, 1, 0x3A, 0x83, DOWN, 0x003A, 0x0000},
        {"replacement", 1, 0, 0x0200, 10, 13, 1, 0x00, 0x85, 0x7FFF, 0x0005, 0xFC00},
        {"front structure", 1, 0, 0x0200, 10, 12, 0x4001, 0x20, 0, 0x7FFE, 0x0020, 0x0200},
        {"front, no level", 1, 0, 0x0201, 10, 12, 0x4001, 0xFA, 0, 0x7FFE, 0x003A, 0xFE02},
        {"town: 10 rows", 0, 0, 0x0000, 10, 21, 1, 0x00, 0, DOWN, 0x0007, 0x7FFF},
        {"park: 30 rows", 1, 0, 0x0000, 10, 41, 1, 0x00, 0, DOWN, 0x0007, 0x7FFF},
        {"park: row 30", 1, 0, 0x0000, 10, 40, 1, 0x40, 0, DOWN, 0x0040, 0x0A00},
        {"page 2 into 3", 1, 0, 0x0000, 31, 32, 1, 0x40, 0, DOWN, 0x0040, 0x0A00},
        {"bottom into top", 1, 0, 0x0000, 63, 0, 1, 0x40, 0, DOWN, 0x0040, 0x0A00},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        SetUp();
        h.set_ram8(ram::level, c.level);
        h.set_ram8(ram::edge_mode_state + 1, c.mode);
        h.set_ram16(ram::obj_height, c.height);
        // A front-structure trace passes over tiles without bit 14 (these carry a level).
        tile(7, c.start % 64, 2, 0x18, 0);
        for (int r = c.start + 1; r < c.start + 64; ++r)
            if (r % 64 != c.found % 64) tile(7, r % 64, 2, 0x18, 0);
        if (c.limit != 0x7FFE)
            for (int r = c.start + 1; r < c.start + 64; ++r) word(7, r % 64) = 0;
        tile(7, c.found, c.tile_word, c.first, c.second);
        if (c.found == 0) word(7, 32) = 0x0002;  // the same address in the other page
        EXPECT_EQ(trace(c.start, 7, 0x0100, c.limit), c.code);
        EXPECT_EQ(h.ram16(ram::traced_height), c.traced);
        EXPECT_EQ(h.board().video_page, 2 + c.found / 32 % 2);
    }
}

// Upwards to a limit: each row is 512 higher; the trace stops once the height reaches it,
// before reading a tile when it starts there.
TEST_F(Trace, UpwardToTheLimit) {
    h.set_ram16(ram::obj_height, 0x0000);
    EXPECT_EQ(trace(20, 3, 0xFF00, 0x0700), 0x8000);
    EXPECT_EQ(h.ram16(ram::traced_height), 0x0800);
    h.set_ram16(ram::obj_height, 0x0700);
    EXPECT_EQ(trace(20, 3, 0xFF00, 0x0700), 0x8000);
    EXPECT_EQ(h.ram16(ram::traced_height), 0x0700);
    tile(3, 18, 1, 0x3F);
    h.set_ram16(ram::obj_height, 0x0000);
    EXPECT_EQ(trace(20, 3, 0xFF00, 0x0700), 0x003F);
    EXPECT_EQ(h.ram16(ram::traced_height), 0x0400);
}

// A tile word with bit 10 is classified by its second-bank bytes.
TEST_F(Trace, SecondBankTiles) {
    h.set_ram16(ram::obj_height, 0x0345);
    word(7, 14) = 0x0401;
    tables(0x0001, WALL, 0);   // the first bank's bytes of the tile: a wall, climbed through
    tables(0x1001, 0x18, 0);   // the second bank's: flat, level 3
    EXPECT_EQ(trace(10, 7, 0x0100, 0x7FFD), 0x0018);
    EXPECT_EQ(h.ram16(ram::traced_height), 0);
}

TEST_F(Trace, DropToLevelAheadOrBehind) {
    // Point 3 (ahead) in column 9, point 1 (behind) in column 5, both from row 10.
    for (int k : {1, 3}) {
        h.set_ram16(u16(0x0306 + 2 * k), u16(10 * 256));
        h.set_ram16(u16(0x030C + 2 * k), u16((k == 3 ? 9 : 5) * 512));
        h.set_ram16(u16(0x0312 + 2 * k), u16(10 * 256));
    }
    tile(9, 12, 1, 0x20);  // level 4: 512
    tile(5, 13, 3, 0x28);  // level 5: 1024
    struct Case {
        u16 speed;
        u16 height, code;
    };
    for (const Case& c : {Case{0x0010, 512, 0x20}, Case{0x0000, 512, 0x20},
                          Case{0xFFF0, 1024, 0x28}}) {
        h.set_ram16(ram::skater_speed, c.speed);
        h.set_ram16(ram::obj_height, 0x0100);
        h.select_banks(0x1800, 0x2C00);
        T.r[1] = 0x1111, T.r[4] = 0x4444, T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(DROP).finished);
        EXPECT_EQ(T.r[0], c.code);
        EXPECT_EQ(h.ram16(ram::obj_height), c.height);
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[4], 0x4444);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1800);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x2C00);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x1800));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x2C00));
    }
    // Nothing below in the town within 10 rows: the ground point's height becomes 0x7FFF.
    h.set_ram8(ram::level, 0);
    h.set_ram16(ram::skater_speed, 0x0010);
    word(9, 12) = 0;
    ASSERT_TRUE(h.call(DROP).finished);
    EXPECT_EQ(h.ram16(ram::obj_height), 0x7FFF);
}

}  // namespace

namespace {

constexpr u16 EDGE = 0x94DC, DEFLECT = 0x9EEE, MOTION_PARAMS = 0x9B82, VELOCITY = 0x91A6;
constexpr u16 START_OBJECT4 = 0x7B3E;
constexpr int IRQ_COST = 114 + 24;

class EdgeMode : public Trace {
protected:
    void SetUp() override {
        Trace::SetUp();
        h.image.fixed_words(0xFCF0, {0x0000, 0x001E, 0x01F0});  // modes 0, 1, 2
        h.stand_in_args("F", DEFLECT, [](const logic::Args&) { return u16(0); });
        h.stand_in_args("F", MOTION_PARAMS, [](const logic::Args&) { return u16(0); });
        h.stand_in_args("F", VELOCITY, [](const logic::Args&) { return u16(0); });
        h.stand_in_args("B1", START_OBJECT4, [](const logic::Args&) { return u16(0); });
        h.set_ram8(ram::terrain_codes, 0xFE);
        h.set_ram8(ram::skater_air, 1);
        h.set_ram16(ram::traced_height, 0x5555);
        // Point 2 on tile 1 at column 7, row 20.
        h.set_ram16(0x0304, 1);
        h.set_ram16(0x021E, 20 * 256);
        h.set_ram16(0x0220, 7 * 512);
        h.set_ram16(0x0218, 20 * 256);
    }
    void run(u8 mode, u8 latch) {
        h.set_ram8(ram::edge_mode_state, latch);
        h.set_ram8(ram::edge_mode_state + 1, mode);
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(EDGE).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
    u8 mode() { return h.ram8(ram::edge_mode_state + 1); }
};

TEST_F(EdgeMode, ModeChangesWithoutEvents) {
    struct Case {
        u8 mode, latch, after;
    };
    const Case CASES[] = {{0, 0xC0, 2}, {0, 0x40, 2}, {0, 0x80, 1}, {0, 0x00, 0},
                          {1, 0x80, 1}, {1, 0x00, 0}, {2, 0x40, 2}, {2, 0x00, 0}};
    for (const Case& c : CASES) {
        h.calls.clear();
        run(c.mode, c.latch);
        EXPECT_EQ(mode(), c.after) << int(c.mode) << " " << int(c.latch);
        EXPECT_EQ(h.ram16(ram::traced_height), 0);
        EXPECT_TRUE(h.calls.empty());
    }
}

// Behind a structure on the ground, rolling into a bit-14 tile: one head-on deflection, then
// nothing while the lock holds.
TEST_F(EdgeMode, DeflectsOnceOnTheGround) {
    for (s16 speed : {s16(0x100), s16(-0x100)}) {
        SetUp();
        h.calls.clear();
        h.set_ram16(ram::skater_speed, u16(speed));
        h.set_ram16(speed > 0 ? 0x0306 : 0x0302, 0x4001);
        u16 pushed = 0;
        h.stand_in_args("F", DEFLECT, [&](const logic::Args& a) {
            pushed = h.ram16(u16(a.sp + 2));
            return u16(0);
        });
        run(1, 0x40);
        EXPECT_EQ(h.count(DEFLECT), 1);
        EXPECT_EQ(pushed, 63);
        EXPECT_EQ(h.ram16(ram::traced_height), 1);
        EXPECT_EQ(h.ram8(ram::terrain_codes), 0xFF);
        EXPECT_EQ(mode(), 1);
        run(1, 0x40);
        EXPECT_EQ(h.count(DEFLECT), 1);
        EXPECT_EQ(h.ram16(ram::traced_height), 0);
    }
    // The tile behind does not count when rolling forward.
    SetUp();
    h.calls.clear();
    h.set_ram16(ram::skater_speed, 0x100);
    h.set_ram16(0x0306, 0x0001);
    h.set_ram16(0x0302, 0x4001);
    run(1, 0x40);
    EXPECT_EQ(h.count(DEFLECT), 0);
    EXPECT_EQ(h.ram8(ram::terrain_codes), 0xFE);
}

// On the front layer where only bit-15 tiles are: he drops behind onto the structure's top
// when the trace finds it below his body, else stays.
TEST_F(EdgeMode, DropsBehindTheFront) {
    tile(7, 23, 0x4005, 0x28);  // level 5: 1024
    struct Case {
        u16 body;
        u8 mode;
        u16 traced, ground;
        u8 lock;
    };
    for (const Case& c : {Case{0x0500, 1, 0xFFFF, 1024, 0xFF}, Case{0x0400, 2, 1, 0x0300, 0xFE}}) {
        h.set_ram8(ram::terrain_codes, 0xFE);
        h.set_ram8(ram::skater_motion_mode, 0);
        h.set_ram16(ram::obj_height, 0x0300);
        h.set_ram16(ram::obj_height + 2, c.body);
        run(2, 0x80);
        EXPECT_EQ(mode(), c.mode);
        EXPECT_EQ(h.ram16(ram::traced_height), c.traced);
        EXPECT_EQ(h.ram16(ram::obj_height), c.ground);
        EXPECT_EQ(h.ram8(ram::terrain_codes), c.lock);
        if (c.mode == 1) {
            EXPECT_EQ(h.ram16(0x0304), 0x28);
            EXPECT_EQ(h.ram8(ram::skater_motion_mode), 2);
            EXPECT_EQ(h.ram8(ram::wall_state + 1), 6);
        }
    }
    // Replacement terrain under the feet keeps the front layer.
    tables(1, 0x00, 0x83);
    h.set_ram16(0x0304, 1);
    run(2, 0x80);
    EXPECT_EQ(mode(), 2);
    EXPECT_EQ(h.ram16(ram::traced_height), 0);
}

// In the air behind a structure: the tile one row above the body's point in the bit-14 column
// decides between bouncing back and climbing onto the front layer.
TEST_F(EdgeMode, BounceBackOrClimbInTheAir) {
    h.set_ram8(ram::skater_air, 0);
    h.set_ram16(0x0214, 9 * 512);   // bit-14 column
    h.set_ram16(0x021C, 0x5600);    // y sum of that point
    h.set_ram16(ram::obj_height, 0x0000);
    h.set_ram16(ram::obj_height + 2, 0x0400);
    // Body point y 0x5A00: row from the bottom 45, one row up: row from the top 17.
    tile(9, 17, 0x0009, 0x00, 0x81);
    h.set_ram8(ram::skater_direction, 3);
    h.set_ram16(ram::skater_speed, 0x0123);
    h.set_ram8(ram::terrain_code, 0x92);
    h.set_ram16(ram::obj_vz + 2, 0x0040);
    h.set_ram8(ram::wall_state + 1, 0);
    std::vector<u8> codes;
    h.stand_in_args("F", MOTION_PARAMS, [&](const logic::Args&) {
        codes.push_back(h.ram8(ram::terrain_code));
        return u16(0);
    });
    h.set_ram16(ram::air_climb_factor, 0x0100);
    run(1, 0x40);
    EXPECT_EQ(h.ram16(0x0218), 17 * 256);
    EXPECT_EQ(h.ram16(0x0220), 9 * 512);
    EXPECT_EQ(h.ram8(ram::skater_direction), 11);
    EXPECT_EQ(h.ram16(ram::skater_speed), 0x0240);
    EXPECT_EQ(codes, (std::vector<u8>{0x00, 0x92, 0x92}));
    EXPECT_EQ(h.count(VELOCITY), 1);
    EXPECT_EQ(h.count(START_OBJECT4), 0);
    EXPECT_EQ(h.ram8(ram::terrain_code), 0x92);
    EXPECT_EQ(h.ram16(ram::obj_vz + 2), 0);
    EXPECT_EQ(h.ram16(ram::traced_height), 1);
    EXPECT_EQ(h.ram8(ram::skater_motion_mode), 2);
    EXPECT_EQ(h.ram8(ram::wall_state + 1), 6);
    EXPECT_EQ(h.ram8(ram::terrain_codes), 0xFF);
    EXPECT_EQ(mode(), 1);
    // Climb rate: 0x0100 x 0x0240 = 0x00024000: word 0x0206 2, fraction byte 0x40.
    EXPECT_EQ(h.ram16(ram::obj_vz), 0x0002);
    EXPECT_EQ(h.ram8(ram::obj_fraction + 8), 0x40);

    // No replacement above and point 2's own second byte plain: he climbs, mode 2, no event.
    tables(9, 0x00, 0x00);
    h.set_ram8(ram::terrain_codes, 0xFE);
    h.set_ram16(ram::traced_height, 0x5555);
    run(1, 0x40);
    EXPECT_EQ(mode(), 2);
    EXPECT_EQ(h.ram16(ram::traced_height), 0);
    EXPECT_EQ(h.ram8(ram::terrain_codes), 0xFE);
}

// Interrupts at every sync point of a climb onto replacement terrain (a trace, two calls and
// the product) leave the same result.
TEST_F(EdgeMode, ClimbPreemptionSweep) {
    auto setup = [this] {
        T.r[6] = 0x0F00;
        h.select_banks(0, 0);
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 128; ++c) word(c, r) = 0;
        h.set_ram8(ram::level, 1);
        h.set_ram16(0x0304, 1);
        h.set_ram16(0x0214, 9 * 512);
        h.set_ram16(0x021C, 0x5600);
        h.set_ram16(ram::obj_height + 2, 0x0400);
        h.set_ram16(ram::skater_speed, 0x0123);
        h.set_ram16(ram::air_climb_factor, 0x0180);
        h.set_ram8(ram::terrain_codes, 0xFE);
        h.set_ram8(ram::edge_mode_state, 0x40);
        h.set_ram8(ram::edge_mode_state + 1, 1);
        word(9, 17) = 2;
        word(9, 19) = 3;
    };
    tables(1, 0x00, 0x90);  // point 2: a negative second byte, no wall flags
    tables(2, 0x00, 0x00);
    tables(3, 0x00, 0x86);
    testsupport::SweepOptions o;
    o.setup = setup;
    const auto sweep = h.sweep(EDGE, o);
    ASSERT_TRUE(sweep.plain.finished);
    EXPECT_EQ(h.ram8(ram::edge_mode_state + 1), 2);
    EXPECT_EQ(h.ram16(0x0304), 0x0006);
    EXPECT_EQ(h.ram16(ram::traced_height), 0xFFFF);
    EXPECT_GT(sweep.runs.size(), 100u);
    for (const auto& r : sweep.runs) {
        EXPECT_TRUE(r.run.finished) << r.k;
        EXPECT_EQ(r.handler_entries, 1) << r.k;
        EXPECT_EQ(r.run.cycles, sweep.plain.cycles + IRQ_COST) << r.k;
        EXPECT_EQ(testsupport::differences(sweep.plain_state, r.state), std::vector<std::string>{})
            << r.k;
    }
}

// A tile word with bit 10 takes its terrain bytes from the second bank: a replacement byte
// there under the feet keeps the front layer (the first bank's byte of the same tile is plain).
TEST_F(EdgeMode, ASecondBankTileUnderfootKeepsTheFrontLayer) {
    tables(0x1001, 0x00, 0x83);
    h.set_ram16(0x0304, 0x0401);
    h.set_ram8(ram::terrain_codes + 1, 0);
    run(2, 0x80);
    EXPECT_EQ(mode(), 2);
    EXPECT_EQ(h.ram16(ram::traced_height), 0);
    EXPECT_EQ(h.ram8(ram::terrain_codes + 1), 0);
}

// In the air behind a structure: a second-bank tile above, the point's own byte 0x47 (which
// also starts object 4 with it, windows A5/B1 around the call), and replacement terrain
// underfoot with none found above (the ground point one row below the body).
TEST_F(EdgeMode, BouncesAndClimbsInTheAirByTheBytesFound) {
    std::vector<std::pair<u16, u16>> starts;  // argument, window B's bank copy
    h.stand_in_args("B1", START_OBJECT4, [&](const logic::Args& a) {
        starts.push_back({h.ram16(u16(a.sp + 2)), h.ram16(ram::bank_b_copy)});
        return u16(0);
    });
    struct Case { const char* what; u16 above; u8 above_second, under_second; bool bounce; int object4; u8 mode; u16 ground; };
    const Case cases[] = {
        {"second-bank tile above", 0x0409, 0x81, 0x00, true, -1, 1, 0x0000},
        {"the point's own byte 0x47", 0x0009, 0x00, 0x47, true, 0x47, 1, 0x0000},
        {"replacement underfoot, none above", 0x0009, 0x00, 0x90, false, -1, 2, 0x0200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        starts.clear();
        h.set_ram8(ram::skater_air, 0);
        h.set_ram8(ram::terrain_codes, 0xFE);
        h.set_ram16(0x0304, 1);
        h.set_ram16(0x0214, 9 * 512);
        h.set_ram16(0x021C, 0x5600);
        h.set_ram16(ram::obj_height, 0x0000);
        h.set_ram16(ram::obj_height + 2, 0x0400);
        h.set_ram16(ram::skater_speed, 0x0123);
        tables(1, 0x00, c.under_second);
        word(9, 17) = c.above;
        tables(9, 0x00, 0x00);
        tables(0x1009, 0x00, c.above_second);
        run(1, 0x40);
        EXPECT_EQ(mode(), c.mode);
        EXPECT_EQ(h.ram16(ram::traced_height), 1);
        EXPECT_EQ(h.ram16(ram::obj_height), c.ground);
        EXPECT_EQ(h.ram16(ram::skater_speed), c.bounce ? 0x0240 : 0x0123);
        EXPECT_EQ(h.ram8(ram::terrain_codes), 0xFF);
        EXPECT_EQ(h.ram8(ram::wall_state + 1), 6);
        if (c.object4 >= 0)
            EXPECT_EQ(starts, (std::vector<std::pair<u16, u16>>{{u16(c.object4), 0x1C00}}));
        else
            EXPECT_TRUE(starts.empty());
        EXPECT_EQ(h.ram16(ram::bank_a_copy), PAGE_A);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), PAGE_B);
    }
}

// The mode table may name any label of the routine; another address is left to.
TEST_F(EdgeMode, TheModeTableReachesEveryLabel) {
    int elsewhere = 0;
    h.stand_in("F", 0x9000, [&] { ++elsewhere; });
    struct Case { u16 target; int mode; u16 traced, speed; u8 wall_timer; int elsewhere; };
    const Case cases[] = {
        {0x95D4, -1, 1, 0x0240, 6, 0},   // bounce back (R3 0: no object 4)
        {0x9668, 2, 0, 0x0100, 0, 0},    // climb onto the front layer, R3 not negative
        {0x96CA, -1, 0, 0x0100, 0, 0},   // the climb rate only
        {0x96EA, -1, 0, 0x0100, 6, 0},   // the event's tail
        {0x9718, 0, 0, 0x0100, 0, 0},    // the front layer cleared
        {0x971E, -1, 0, 0x0100, 0, 0},   // the front layer, latch 0: nothing
        {0x9782, 2, 1, 0x0100, 0, 0},    // the front layer stays
        {0x9796, -1, 0, 0x0100, 0, 0},   // done
        {0x9000, -1, 0, 0x0100, 0, 1},   // not a label of the routine
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.target);
        h.image.fixed16(0xFCF0 + 2 * 3, u16(c.target - 0x9524));
        h.set_ram16(ram::skater_speed, 0x0100);
        h.set_ram8(ram::wall_state + 1, 0);
        elsewhere = 0;
        T.r[3] = 0;
        run(3, 0x00);
        EXPECT_EQ(mode(), c.mode < 0 ? 3 : c.mode);
        EXPECT_EQ(h.ram16(ram::traced_height), c.traced);
        EXPECT_EQ(h.ram16(ram::skater_speed), c.speed);
        EXPECT_EQ(h.ram8(ram::wall_state + 1), c.wall_timer);
        EXPECT_EQ(elsewhere, c.elsewhere);
    }
}

}  // namespace

namespace {

constexpr u16 CHECK_TERRAIN = 0x9A32, SLOPE_HEIGHT = 0x51EE, JUMP = 0x9F8A, TOUCH_DOWN = 0xA090;
constexpr u16 QUEUE_SOUND = 0x8E78, SCORE_LANDING = 0x7ADA, SCORE_LANDING3 = 0x7E98;
constexpr u16 SLOPE_OF_CONTACT = 0xD6BE;

class CheckTerrain : public testing::Test {
protected:
    LogicHarness h;
    u16 slope = 0;
    std::vector<u16> args;  // stack argument 0 of each recorded call, in order

    void SetUp() override {
        auto record = [this](const logic::Args& a) {
            args.push_back(h.ram16(u16(a.sp + 2)));
            return u16(0);
        };
        h.stand_in_args("A5", SLOPE_HEIGHT, [this](const logic::Args&) { return slope; });
        for (u16 a : {JUMP, TOUCH_DOWN, QUEUE_SOUND, MOTION_PARAMS, SLOPE_OF_CONTACT})
            h.stand_in_args("F", a, record);
        for (u16 a : {SCORE_LANDING, SCORE_LANDING3}) h.stand_in_args("B3", a, record);
        h.image.fixed_bytes(0xFCE0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
        h.image.fixed8(0xFCE5, 12);
        h.select_banks(0x0800, 0x0C00);
        h.set_ram8(ram::skater_air, 1);
        h.set_ram8(ram::terrain_code, 0x02);
        h.set_ram16(0x0304, 0x0002);
    }
    void run() {
        h.calls.clear();
        args.clear();
        T.r[1] = 0x1111;
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(CHECK_TERRAIN).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
};

// Off the ground when (bend / 256) x (speed / 4) - 4608 is positive, or the body is above the
// ground point.
TEST_F(CheckTerrain, LaunchTest) {
    struct Case {
        s16 speed, slope, body;
        u16 code;
        bool jumps;
    };
    const Case CASES[] = {
        {1156, 0x1000, 0, 0x0011, true},      // 16 x 289 - 4608 = 16
        {1155, 0x1000, 0, 0x0011, false},     // 16 x 288 - 4608 = 0
        {-1156, -0x1000, 0, 0x0011, true},    // both negative
        {-1156, 0x1000, 0, 0x0011, false},    // bending the other way for his direction
        {0x7FFF, 0x7F00, 0, 0x0011, false},   // 127 x 8191 wraps in 16 bits: 0xDF81 - 4608 < 0
        {1200, 0x1000, 0, 0x0002, false},     // the same terrain: no bend
        {1200, 0x1000, 0, 0x0017, false},     // a wall underfoot
        {0, 0, 1, 0x0002, true},              // the body above the ground point
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.slope << " " << c.code);
        SetUp();
        h.set_ram16(ram::skater_speed, u16(c.speed));
        h.set_ram16(ram::obj_height, 0x0100);
        h.set_ram16(ram::obj_height + 2, u16(0x0100 + c.body));
        h.set_ram16(0x0304, c.code);
        slope = u16(c.slope);
        run();
        EXPECT_EQ(h.count(JUMP), c.jumps ? 1 : 0);
        EXPECT_EQ(T.r[1], c.code);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x0800);
    }
}

TEST_F(CheckTerrain, LandingAndScoring) {
    struct Case {
        s16 vz0, vz1, gap;
        u8 level;
        bool lands;
    };
    const Case CASES[] = {
        {0, -10, 73, 1, true},   // 73 - 10 = 63 above next frame
        {0, -10, 74, 1, false},  // 64
        {0, 0, 10, 1, false},    // not falling relative to the ground point
        {-20, -10, 10, 1, false},
        {0, -10, 20, 3, true},   // the third screen scores its own way
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.vz1 << " " << c.gap << " " << int(c.level));
        SetUp();
        h.set_ram8(ram::skater_air, 0);
        h.set_ram8(ram::level, c.level);
        h.set_ram16(ram::obj_height, 0x0400);
        h.set_ram16(ram::obj_height + 2, u16(0x0400 + c.gap));
        h.set_ram16(ram::obj_vz, u16(c.vz0));
        h.set_ram16(ram::obj_vz + 2, u16(c.vz1));
        run();
        if (c.lands) {
            const u16 score = c.level == 3 ? SCORE_LANDING3 : SCORE_LANDING;
            ASSERT_EQ(h.calls.size(), 4u);
            EXPECT_EQ(h.calls[0].pc, QUEUE_SOUND);
            EXPECT_EQ(h.calls[1].pc, QUEUE_SOUND);
            EXPECT_EQ(h.calls[2].pc, TOUCH_DOWN);
            EXPECT_EQ(h.calls[3].pc, score);
            EXPECT_EQ(args, (std::vector<u16>{71, 75, 0x0002, 0x0002}));
            EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
            EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x3C00);
        } else {
            EXPECT_TRUE(h.calls.empty());
        }
    }
}

// A new code underfoot: the flip count and previous code, the direction off a wall onto flat
// ground, and in the air the ground point's climb rate.
TEST_F(CheckTerrain, TerrainChange) {
    h.set_ram8(ram::terrain_code, 0x2F);  // a wall
    h.set_ram16(0x0304, 0x0008);          // flat, level 1
    h.set_ram8(ram::previous_terrain, 0x08);
    h.set_ram8(ram::terrain_flip_count, 5);
    h.set_ram8(ram::skater_direction, 5);
    run();
    EXPECT_EQ(h.ram8(ram::terrain_flip_count), 4);
    EXPECT_EQ(h.ram8(ram::previous_terrain), 0x2F);
    EXPECT_EQ(h.ram8(ram::skater_direction), 12);
    EXPECT_EQ(h.ram8(ram::terrain_code), 0x08);
    EXPECT_EQ(h.count(MOTION_PARAMS), 1);
    // Back to a slope in the air: count restarts, direction kept, climb rate from the product.
    h.set_ram8(ram::skater_air, 0);
    h.set_ram16(ram::obj_vz + 2, 100);
    h.set_ram16(0x0304, 0x0013);
    h.set_ram16(ram::skater_speed, 0xFE00);       // -512
    h.set_ram16(ram::air_climb_factor, 0x0300);
    h.set_ram8(ram::contact_object, 1);
    run();
    EXPECT_EQ(h.ram8(ram::terrain_flip_count), 10);
    EXPECT_EQ(h.ram8(ram::previous_terrain), 0x08);
    EXPECT_EQ(h.ram8(ram::skater_direction), 12);
    EXPECT_EQ(h.ram8(ram::terrain_code), 0x13);
    // 0x0300 x -512 = 0xFFFA0000: word 0x0206 = 0xFFFA, fraction 0x00.
    EXPECT_EQ(h.ram16(ram::obj_vz), 0xFFFA);
    EXPECT_EQ(h.ram8(ram::obj_fraction + 8), 0x00);
    EXPECT_EQ(h.count(SLOPE_OF_CONTACT), 1);
    // The same code again, or a wall: nothing changes.
    for (u16 code : {u16(0x0013), u16(0x003F)}) {
        h.set_ram16(0x0304, code);
        run();
        EXPECT_EQ(h.count(MOTION_PARAMS), 0);
        EXPECT_EQ(h.ram8(ram::terrain_code), 0x13);
    }
}

}  // namespace

namespace {

TEST(SkaterJump, PhaseAndTakeOff) {
    for (u8 phase : {u8(4), u8(0)}) {
        LogicHarness h;
        std::vector<u16> order;
        h.stand_in_args("F", 0xE238, [&](const logic::Args&) {
            order.push_back(0xE238);
            return u16(0);
        });
        h.stand_in_args("F", 0x9FB4, [&](const logic::Args&) {
            order.push_back(0x9FB4);
            EXPECT_EQ(h.ram8(ram::skater_phase), 8);
            return u16(0);
        });
        h.set_ram8(ram::skater_phase, phase);
        h.set_ram16(ram::parked_speed, 0x0321);
        h.set_ram16(ram::skater_speed, 0x0100);
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(0x9F8A).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        EXPECT_EQ(h.ram16(ram::skater_speed), phase == 4 ? 0x0321 : 0x0100);
        EXPECT_EQ(h.ram8(ram::obj_frame3 + 1), 3);
        EXPECT_EQ(h.ram8(ram::skater_move_flags), 4);
        EXPECT_EQ(order, (std::vector<u16>{0xE238, 0x9FB4}));
    }
}

}  // namespace
