// Map strip streaming (page A5): the half-block decoder and the town bitmap cursor stand in.
#include "banka_support.h"

namespace banka {
namespace {

// Drives the map-strip routines of page A5 purely through RAM. A step routine moves the drawn edge
// and leaves a strip pending; the draw routine then hands that strip's half-blocks to the decoder
// at 0xE82E, or takes a step itself when the scroll has moved far enough. A recorder replaces the
// decoder, so a strip is judged by the cursor, video address and column found in RAM at each call.
// strip_left links the two stages: 6 after a row step, 8 after a column step, 0 once drawn. The
// last two tests run the whole view set-up at 0x4000 and repeat a draw under interrupts.
constexpr u16 DRAW_MAP_STRIP = 0x41CE;
constexpr u16 STEP_MAP_ROW = 0x42BC;
constexpr u16 STEP_MAP_COLUMN = 0x438C;

class Strip : public BankA {
protected:
    // Taken during the decoder call, because the routine moves these RAM values on between blocks.
    // The column is a byte, so positions 32 apart wrap after eight.
    struct Block {
        u16 cursor, vram;
        u8 column;
        bool operator==(const Block&) const = default;
    };
    std::vector<Block> blocks;
    int alt_calls = 0;

    void SetUp() override {
        BankA::SetUp();
        // Must follow the base SetUp, which puts the physics page in window B. The level tables
        // written further down go to this same page, 0x3C00.
        h.select_banks(PAGE_A5, 0x3C00);
        h.stand_in("F", 0xE82E, [this] {
            blocks.push_back({h.ram16(ram::map_block_cursor), h.ram16(ram::map_half_addr),
                              h.ram8(ram::map_column_byte)});
        });
        h.stand_in("A5", 0x4894, [this] { ++alt_calls; });
        // 96 bytes of two-byte cells make a row 48 cells wide. With scroll_blocks at 12 the town
        // has twice 12 = 24 rows, so row 23 is the last before the wrap.
        h.set_ram8(ram::map_stride, 96);
        h.set_ram16(ram::scroll_blocks, 12);
        // Drawn area at rest: strip scroll (0x4000, 0x3000), bottom row 0x1800, edge column 64.
        h.set_ram16(ram::strip_scroll_x, 0x4000);
        h.set_ram16(ram::strip_scroll_y, 0x3000);
        h.set_ram16(ram::scroll_x, 0x4000);
        h.set_ram16(ram::scroll_y, 0x3000);
        h.set_ram16(ram::edge_row_vram, 0x1800);
        h.set_ram8(ram::edge_column, 64);
        // Row 5, cell 3. The cursor and map_row hold the row separately, so a test that changes
        // one has to change the other to match.
        h.set_ram16(ram::map_cursor, 0x2000 + 5 * 96 + 6);
        h.set_ram8(ram::map_row, 5);
    }
};

TEST_F(Strip, ColumnStepsSetUpAnEightBlockStrip) {
    run_args(STEP_MAP_COLUMN, {1});
    EXPECT_EQ(h.ram8(ram::edge_column), 96);
    EXPECT_EQ(h.ram16(ram::map_cursor), 0x2000 + 5 * 96 + 8);
    // The right edge lies five columns past the left one: 5 * 32 = 160 here, and 5 cells = 10
    // bytes in the block cursor below. 96 + 160 = 256 wraps to 0.
    EXPECT_EQ(h.ram8(ram::map_column_byte), u8(96 + 160));
    EXPECT_EQ(h.ram16(ram::map_block_cursor), 0x2000 + 5 * 96 + 18);
    EXPECT_EQ(h.ram16(ram::map_half_addr), 0x1800);
    EXPECT_EQ(h.ram8(ram::strip_left), 8);
    EXPECT_EQ(h.ram8(ram::strip_column_step), 0);
    // The step is -0x800, one half-block up: a column strip is drawn from the bottom edge to the
    // top.
    EXPECT_EQ(h.ram16(ram::strip_row_step), 0xF800);
    h.set_ram8(ram::edge_column, 0);
    run_args(STEP_MAP_COLUMN, {0});
    EXPECT_EQ(h.ram8(ram::edge_column), 224);  // wraps at the playfield's width
    EXPECT_EQ(h.ram8(ram::map_column_byte), 224);
    EXPECT_EQ(h.ram16(ram::map_cursor), 0x2000 + 5 * 96 + 6);
    // A step to the left draws at the left edge itself, so the strip starts at the map cursor
    // without the 10 bytes added for a right step.
    EXPECT_EQ(h.ram16(ram::map_block_cursor), 0x2000 + 5 * 96 + 6);
}

TEST_F(Strip, RowStepsAndTheTownWrap) {
    struct Case {
        // d is the direction argument, 1 for up and 0xFFFF for down. In edge, bit 0x800 marks the
        // bottom half of a block, so map_row changes only when a step crosses a 0x1000 line.
        u16 d, edge;
        u8 row;
        u16 cursor;
        u16 edge_after;
        u8 row_after;
        u16 cursor_after, strip_cursor, strip_vram;
    };
    const u16 C = 0x2000;
    // An upward strip starts seven half-blocks above the new edge, 7 * 0x800 = 0x3800. From a top
    // half that lands in the row 4 above (4 * 96 = 384 bytes), from a bottom half in the row 3
    // above (288).
    const Case cases[] = {
        // Up within a block: the top row 4 above.
        {1, 0x1800, 5, C + 480, 0x1000, 5, C + 480, C + 480 - 384, u16(0x1000 - 0x3800)},
        // Up into the bottom half of the block above: one map row up, the top row 3 above.
        {1, 0x2000, 5, C + 480, 0x1800, 4, C + 384, C + 384 - 288, u16(0x1800 - 0x3800)},
        // Up from row 0: row 23, 10 cells left of 24 rows down.
        {1, 0x0000, 0, C + 20, 0xF800, 23, u16(C + 20 - 96 + 2284), u16(C + 20 - 96 + 2284 - 288),
         u16(0xF800 - 0x3800)},
        // Down into the next block row.
        {0xFFFF, 0x1800, 5, C + 480, 0x2000, 6, C + 576, C + 576, 0x2000},
        {0xFFFF, 0x2000, 5, C + 480, 0x2800, 5, C + 480, C + 480, 0x2800},
        // Down from row 23: row 0, 10 cells right.
        {0xFFFF, 0x1800, 23, C + 2208, 0x2000, 0, u16(C + 2208 + 96 - 2284), u16(C + 2208 + 96 - 2284),
         0x2000},
    };
    for (const Case& c : cases) {
        h.set_ram16(ram::edge_row_vram, c.edge);
        h.set_ram8(ram::map_row, c.row);
        h.set_ram16(ram::map_cursor, c.cursor);
        run_args(STEP_MAP_ROW, {c.d});
        const std::string what = std::to_string(c.d) + " " + std::to_string(c.edge);
        EXPECT_EQ(h.ram16(ram::edge_row_vram), c.edge_after) << what;
        EXPECT_EQ(h.ram8(ram::map_row), c.row_after) << what;
        EXPECT_EQ(h.ram16(ram::map_cursor), c.cursor_after) << what;
        EXPECT_EQ(h.ram16(ram::map_block_cursor), c.strip_cursor) << what;
        EXPECT_EQ(h.ram16(ram::map_half_addr), c.strip_vram) << what;
        EXPECT_EQ(h.ram8(ram::map_column_byte), 64) << what;
        EXPECT_EQ(h.ram8(ram::strip_column_step), 32) << what;
        EXPECT_EQ(h.ram16(ram::strip_row_step), 0) << what;
        EXPECT_EQ(h.ram8(ram::strip_left), 6) << what;
    }
    // Outside the town twice 0x099E is never reached.
    h.set_ram16(ram::scroll_blocks, 0x0FFF);
    h.set_ram16(ram::edge_row_vram, 0x1800);
    h.set_ram8(ram::map_row, 23);
    // An argument of 0 steps down just as 0xFFFF does. Edge 0x1800 is a bottom half, so the step
    // enters the next row, and with scroll_blocks at 0x0FFF row 23 goes on to 24 instead of
    // wrapping to 0.
    run_args(STEP_MAP_ROW, {0});
    EXPECT_EQ(h.ram8(ram::map_row), 24);
}

TEST_F(Strip, ThresholdsOfTheScroll) {
    struct Case {
        u16 x, y;
        u16 strip_x, strip_y;
        u8 left;  // 6 after a row step, 8 after a column step, 0 without
    };
    // The expected lines are the nearest multiples of 0x1000 in y and 0x2000 in x, a tie going up.
    // For example 0x3000 + 0x800 = 0x3800 moves to 0x4000, while 0x3000 - 0x800 = 0x2800 stays at
    // 0x3000 and one unit less moves to 0x2000.
    const Case cases[] = {
        {0x4000 - 0x1000, 0x3000 - 0x800, 0x4000, 0x3000, 0},
        {0x4000 + 0xFFF, 0x3000 + 0x7FF, 0x4000, 0x3000, 0},
        {0x4000, 0x3000 + 0x800, 0x4000, 0x4000, 6},   // 32 pixels down: the next row line
        {0x4000, 0x3000 - 0x801, 0x4000, 0x2000, 6},
        {0x4000 + 0x1000, 0x3000, 0x6000, 0x3000, 8},  // 64 pixels right
        {0x4000 - 0x1001, 0x3000, 0x2000, 0x3000, 8},
        {0x4000 + 0x1000, 0x3000 + 0x800, 0x4000, 0x4000, 6},  // diagonal: the row first
    };
    for (const Case& c : cases) {
        // Puts the edge, cursor and strip scroll back at rest, since the previous case may have
        // stepped. The recorder's members are not reset by it and are cleared by hand.
        SetUp();
        blocks.clear();
        alt_calls = 0;
        h.set_ram8(ram::strip_left, 0);
        h.set_ram16(ram::scroll_x, c.x);
        h.set_ram16(ram::scroll_y, c.y);
        run(DRAW_MAP_STRIP);
        const std::string what = std::to_string(c.x) + "," + std::to_string(c.y);
        // A call that takes a step draws nothing; its strip waits for a later call.
        EXPECT_TRUE(blocks.empty()) << what;
        EXPECT_EQ(h.ram16(ram::strip_scroll_x), c.strip_x) << what;
        EXPECT_EQ(h.ram16(ram::strip_scroll_y), c.strip_y) << what;
        EXPECT_EQ(h.ram8(ram::strip_left), c.left) << what;
        EXPECT_EQ(alt_calls, c.left ? 1 : 0) << what;
    }
    // The scroll wrapping from 0xF000 to 0 steps down.
    h.set_ram16(ram::strip_scroll_y, 0xF000);
    h.set_ram16(ram::scroll_y, 0x0000);
    h.set_ram16(ram::scroll_x, 0x4000);
    // The last case has already stepped, so the edge is read back instead of taken as 0x1800. That
    // case also left a strip pending, and the step is still expected.
    const u16 edge = h.ram16(ram::edge_row_vram);
    run(DRAW_MAP_STRIP);
    EXPECT_EQ(h.ram16(ram::strip_scroll_y), 0x0000);
    EXPECT_EQ(h.ram16(ram::edge_row_vram), u16(edge + 0x800));
}

TEST_F(Strip, StripsDrawHalfBlocksInOrder) {
    // A column strip from a bottom half climbs one map row every second half-block.
    run_args(STEP_MAP_COLUMN, {0});
    // The scroll still equals the strip scroll, so the next call draws the pending strip instead
    // of stepping.
    h.set_ram16(ram::town_cell, 0x0500);
    run(DRAW_MAP_STRIP);
    const u16 base = 0x2000 + 5 * 96 + 4;
    ASSERT_EQ(blocks.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        // The address wraps in a 0x4000 range: k = 3 gives 0 and k = 4 gives 0x3800.
        EXPECT_EQ(blocks[size_t(k)].vram, u16((0x1800 - 0x800 * k) & 0x3FFE)) << k;
        // k = 0 is the bottom half of row 5 and k = 1 its top half, so the cursor drops by 96 at k
        // = 2, 4 and 6.
        EXPECT_EQ(blocks[size_t(k)].cursor, u16(base - 96 * (k / 2))) << k;
        EXPECT_EQ(blocks[size_t(k)].column, 32) << k;
    }
    // One bit per cell makes a row of 48 cells 6 bytes long, and eight half-blocks climb four
    // rows.
    EXPECT_EQ(h.ram16(ram::town_cell), 0x0500 - 6 * 4);
    EXPECT_EQ(h.ram8(ram::strips_drawn), 1);
    EXPECT_EQ(h.ram8(ram::strip_left), 0);

    // A town row strip walks its bitmap mask across a byte boundary.
    blocks.clear();
    run_args(STEP_MAP_ROW, {0});
    h.set_ram16(ram::town_cell, 0x0500);
    h.set_ram8(ram::town_cell_bit, 0x20);
    run(DRAW_MAP_STRIP);
    ASSERT_EQ(blocks.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(blocks[size_t(k)].column, u8(32 + 32 * k)) << k;
        EXPECT_EQ(blocks[size_t(k)].cursor, u16(h.ram16(ram::map_cursor) + 2 * k)) << k;
    }
    EXPECT_EQ(h.ram16(ram::town_cell), 0x0501);
    // The mask shifts left once per block: 0x20, 0x40, 0x80, then 0x01 in the next byte, 0x02,
    // 0x04 and 0x08 after the sixth.
    EXPECT_EQ(h.ram8(ram::town_cell_bit), 0x08);
}

TEST_F(Strip, InitMapViewSetsUpALevelAndDrawsTopDown) {
    auto& im = h.image;
    // The values differ by level and by table, so a wrong index or two swapped tables would show
    // in the bank checks below.
    for (int L : {0, 2, 5}) {
        im.fixed8(u16(0xFEC2 + L), u8(4 + L));
        im.fixed8(u16(0xFECA + L), u8(9 - L));
        im.fixed16(u16(0xFF54 + 2 * L), u16(0x9100 + L));
    }
    for (int b = 0; b < 16; ++b) im.fixed16(u16(0xFED2 + 2 * b), u16(0x1100 * b));
    im.window16(0x3C00, 0x7F8C, 0x0180);               // town
    im.window8(0x3C00, 0x7F9C, 96);
    im.window16(0x3C00, 0x7F8C + 10, 0x1000);          // screen 5
    im.window8(0x3C00, 0x7F9C + 5, 6);
    im.window16(0x3C00, 0x7F8C + 4, 0x7020);           // park 2: layout slot 4 of its record
    im.window16(0x3C00, 0x7020 + 8, 0x2400);
    im.window8(0x3C00, 0x7020 + 12 + 4, 20);
    // Override 7 selects layout slot 4 through this byte. The record at 0x7020 then gives the map
    // from its word at 2 * 4 = 8 and the stride from its byte at 12 + 4.
    im.fixed8(0xFE8F + 7, 4);
    h.set_ram8(ram::layout_override, 7);

    struct Case {
        u8 level;
        u16 c, arg1;
        u8 stride;
        u16 map, blocks;
    };
    const Case cases[] = {{5, 3, 3, 6, 0x1000, 0x0FFF}, {0, 2, 21, 96, 0x0180, 12}, {2, 1, 5, 20, 0x2400, 0x0FFF}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.level));
        blocks.clear();
        alt_calls = 0;
        h.set_ram16(ram::camera_speed_x, 5);
        h.set_ram16(ram::camera_speed_y, 6);
        h.set_ram8(ram::stage_params + 6, 9);
        h.set_ram8(ram::town_cell_bit, 0x10);
        h.set_ram8(ram::strips_drawn, 0);
        // The high byte 0xAB is filler: the level is expected to come from the low byte alone.
        // run_args is not used because it would drop the arguments before the changed word can be
        // read.
        h.push_args({u16(0xAB00 | k.level), k.arg1, k.c});
        run(0x4000);
        const u16 r = u16(k.arg1 - 4);
        EXPECT_EQ(t11rt::rw(u16(T.r[6] + 2)), r);           // the caller's word holds r
        T.r[6] = u16(T.r[6] + 6);
        // Both scrolls repeat every 8 blocks of 0x2000. For r = -1, r & 7 is 7 and y is 0xE000 +
        // 0x1000 = 0xF000.
        const u16 x = u16((k.c & 7) * 0x2000 + 0x2000), y = u16((r & 7) * 0x2000 + 0x1000);
        EXPECT_EQ(h.ram8(ram::level), k.level);
        EXPECT_EQ(h.ram16(ram::scroll_x), x);
        EXPECT_EQ(h.ram16(ram::next_scroll_x), x);
        EXPECT_EQ(h.ram16(ram::scroll_y), y);
        EXPECT_EQ(h.ram16(ram::next_scroll_y), y);
        EXPECT_EQ(h.ram16(ram::strip_scroll_x), x & 0xE000);
        EXPECT_EQ(h.ram16(ram::strip_scroll_y), y & 0xF000);
        EXPECT_EQ(h.ram16(ram::camera_speed_x), 0);
        EXPECT_EQ(h.ram16(ram::camera_speed_y), 0);
        EXPECT_EQ(h.ram16(ram::tile_bank_a), 4 + k.level);
        EXPECT_EQ(h.ram16(ram::tile_bank_b), 9 - k.level);
        EXPECT_EQ(h.ram16(ram::terrain_bank_a), 0x1100 * (4 + k.level));
        EXPECT_EQ(h.ram16(ram::terrain_bank_b), 0x1100 * (9 - k.level));
        EXPECT_EQ(h.ram8(ram::map_stride), k.stride);
        // Four block rows stepped down from row r.
        EXPECT_EQ(h.ram16(ram::map_cursor), u16(k.map + (s16(r) + 4) * k.stride + 2 * k.c));
        EXPECT_EQ(h.ram8(ram::map_row), u8(r + 4));
        EXPECT_EQ(h.ram16(ram::edge_row_vram), u16(r * 0x1000 + 0x3800));
        EXPECT_EQ(h.ram8(ram::edge_column), u8(k.c * 32));
        // The shift keeps the sign: r = -1 must give -1, where a shift of the unsigned word would
        // give 0x7FFF.
        EXPECT_EQ(h.ram16(ram::view_window.at(2)), u16(s16(r) >> 1));
        EXPECT_EQ(h.ram16(ram::view_window.at(3)), u16((s16(r) >> 1) + 3));
        EXPECT_EQ(h.ram16(ram::view_window.at(0)), u16(((s16(k.c) - 1) >> 1) * 16));
        EXPECT_EQ(h.ram16(ram::view_window.at(1)), u16(((s16(k.c) - 1) >> 1) * 16 + 64));
        EXPECT_EQ(h.ram16(ram::map_ground_table), 0x9100 + k.level);
        EXPECT_EQ(h.ram16(ram::scroll_blocks), k.blocks);
        EXPECT_EQ(h.ram16(ram::scroll_blocks.at(1)), x & 0xC000);
        EXPECT_EQ(h.ram16(ram::scroll_blocks.at(2)), y & 0xC000);
        EXPECT_EQ(h.ram8(ram::stage_params + 6), 0);
        EXPECT_EQ(h.ram8(ram::town_cell_bit), 0);
        EXPECT_EQ(h.ram8(ram::strips_drawn), 8);
        EXPECT_EQ(h.ram8(ram::strip_left), 0);
        EXPECT_EQ(alt_calls, 8);
        // Eight row strips from the top down: map rows r + 1 to r + 4, two halves each.
        ASSERT_EQ(blocks.size(), 48u);
        if (k.level == 5) {  // r = -1, as the picture screens pass it
            EXPECT_EQ(y, 0xF000);
            // r * 0x1000 is 0xF000 here, cut to 0x3000 by the 0x3FFE mask.
            EXPECT_EQ(blocks.front().vram, 0x3000);
        }
        for (int s = 0; s < 8; ++s)
            for (int j = 0; j < 6; ++j) {
                const Block& b = blocks[size_t(6 * s + j)];
                EXPECT_EQ(b.vram, u16((r * 0x1000 + 0x800 * s) & 0x3FFE)) << s << " " << j;
                // s / 2 pairs the two halves of a block: strips 0 and 1 both read map row r + 1,
                // strips 6 and 7 row r + 4.
                EXPECT_EQ(b.cursor, u16(k.map + (s16(r) + 1 + s / 2) * k.stride + 2 * (k.c + j))) << s;
                EXPECT_EQ(b.column, u8(32 * (k.c + j))) << s << " " << j;
            }
    }
}

TEST(BankAStripPreemption, AStripKeepsItsStateAcrossInterrupts) {
    testsupport::LogicHarness h;
    h.stand_in("F", 0xE82E, [&h] {
        // Sums the cursors into RAM that is compared later, so a block skipped or drawn from the
        // wrong cell changes the final state.
        h.set_ram16(0x0C00, u16(h.ram16(0x0C00) + h.ram16(ram::map_block_cursor)));
    });
    h.stand_in("A5", 0x4894);
    testsupport::SweepOptions o;
    o.setup = [&h] {
        T.r[6] = STACK_TOP;
        h.select_banks(PAGE_A5, 0x3C00);
        h.set_ram8(ram::map_stride, 96);
        h.set_ram16(ram::edge_row_vram, 0x1800);
        h.set_ram16(ram::map_cursor, 0x2000);
        h.set_ram16(ram::scroll_x, 0x1000);
        h.set_ram16(ram::scroll_y, 0x0800);
        h.set_ram8(ram::town_cell_bit, 1);
    };
    // Leaves a mark in RAM of its own, which the comparison has to ignore because the plain run
    // never makes it.
    o.irq.body = [&h] { h.set_ram16(0x0C10, u16(h.ram16(0x0C10) + 1)); };
    // Pending row strip: left 6 from the set-up of a row step.
    const auto pending = o.setup;
    // Calls the saved copy of the first setup; calling o.setup here would make the function call
    // itself without end.
    o.setup = [&h, pending] {
        pending();
        h.set_ram8(ram::strip_left, 6);
        h.set_ram8(ram::strip_column_step, 32);
        h.set_ram16(ram::map_block_cursor, 0x2000);
    };
    const auto sweep = h.sweep(DRAW_MAP_STRIP, o);
    ASSERT_TRUE(sweep.plain.finished);
    // Without a minimum number of runs, an empty sweep would pass the loop below with nothing
    // compared.
    ASSERT_GT(sweep.runs.size(), 40u);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0C10, 0x0C11}};
    for (const auto& r : sweep.runs) {
        EXPECT_TRUE(r.run.finished) << r.k;
        EXPECT_EQ(r.handler_entries, 1) << r.k;
        EXPECT_EQ(testsupport::differences(sweep.plain_state, r.state, ignore),
                  std::vector<std::string>{})
            << r.k;
    }
}

}  // namespace
}  // namespace banka
