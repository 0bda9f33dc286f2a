// Water and bush hiding: the ground tile chosen from the view, the fill of hidden regions with
// the ground around them, and the shore pixels redrawn around them.
#include "board/board.h"
#include "support/board_support.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

namespace {

using testsupport::RecordingLink;
using testsupport::run_frames;

constexpr int WATER = 20;     // event 18; pixels 3 in columns 0-3, 1 in columns 4-7
constexpr int BUSH = 21;      // event 11; all 6
constexpr int GROUND = 30;    // plain; 1 in rows 0-3, 2 in rows 4-7
constexpr int GROUND_B = 31;  // plain; all 9
constexpr int ROCK = 32;      // terrain 1: not plain; all 4
constexpr int GROUND_C = 33;  // plain; all 10 (used with another colour)
constexpr int SHORE = 34;     // plain; 3 in columns 0-1, 1 in columns 2-3, 5 in columns 4-7
constexpr int HIGH_TERRAIN = 35;  // terrain 120: not plain

RomSet const& ground_set() {
    static RomSet const set = [] {
        RomSet s = testsupport::make_rom_set(testsupport::Fill::zero);
        s.main_rom[0x10000 + WATER] = 18;
        s.main_rom[0x10000 + BUSH] = 11;
        s.main_rom[0x18000 + ROCK] = 1;
        s.main_rom[0x18000 + HIGH_TERRAIN] = 120;
        s.main_rom[0x18000 + GROUND_B] = 8;  // bit 3 set is still plain
        u8 px[64];
        for (int i = 0; i < 64; i++) px[i] = (i & 7) < 4 ? 3 : 1;
        testsupport::put_tile(s, WATER, px);
        testsupport::fill_tile(s, BUSH, 6);
        for (int i = 0; i < 64; i++) px[i] = (i >> 3) < 4 ? 1 : 2;
        testsupport::put_tile(s, GROUND, px);
        testsupport::fill_tile(s, GROUND_B, 9);
        testsupport::fill_tile(s, ROCK, 4);
        testsupport::fill_tile(s, GROUND_C, 10);
        for (int i = 0; i < 64; i++) px[i] = (i & 7) < 2 ? 3 : (i & 7) < 4 ? 1 : 5;
        testsupport::put_tile(s, SHORE, px);
        return s;
    }();
    return set;
}

class BoardGround : public ::testing::Test {
protected:
    RecordingLink link;
    Board board{ground_set(), link};

    void cell(int row, int col, u16 word) {
        int c = ((row & 63) << 7) | (col & 127);
        board.playfield_ram[c >> 12][c & 0xFFF] = word;
    }
    void fill_map(u16 word) {
        for (int c = 0; c < Board::MAP_CELLS; c++) board.playfield_ram[c >> 12][c & 0xFFF] = word;
    }
    int fill_of(int row, int col) const { return board.ground_fill[((row & 63) << 7) | (col & 127)]; }
    u16 px(int x, int y) const { return board.frame_buffer[size_t(y) * Board::WIDTH + x]; }
};

TEST_F(BoardGround, PlainGroundNeedsNoEventAndALowTerrain) {
    EXPECT_TRUE(board.plain_floor(GROUND));
    EXPECT_TRUE(board.plain_floor(GROUND_B | 3 << 14 | 7 << 11));
    EXPECT_FALSE(board.plain_floor(WATER));
    EXPECT_FALSE(board.plain_floor(ROCK));
    EXPECT_FALSE(board.plain_floor(HIGH_TERRAIN));
    EXPECT_EQ(board.tile_event(WATER + 8192), 18) << "codes are taken modulo 8192";
    RomSet short_set = ground_set();
    short_set.main_rom.resize(0x10000 + BUSH + 1);  // events up to the bush, no terrain
    Board b2{short_set, link};
    EXPECT_EQ(b2.tile_event(BUSH), 11);
    EXPECT_EQ(b2.tile_event(BUSH + 1), 0);
    EXPECT_EQ(b2.tile_terrain(ROCK), 0);
    EXPECT_TRUE(b2.plain_floor(ROCK)) << "without a terrain table only the event counts";
    EXPECT_FALSE(b2.plain_floor(WATER));
}

TEST_F(BoardGround, SwitchesOffDrawThePlayfieldUnchanged) {
    fill_map(GROUND);
    cell(1, 1, WATER);
    run_frames(board);
    EXPECT_EQ(board.ground_tile, -1);
    EXPECT_EQ(px(8, 8), 128 + 3);
    EXPECT_EQ(px(12, 8), 128 + 1);
}

TEST_F(BoardGround, PondIsDrawnAsTheGroundAroundIt) {
    fill_map(GROUND);
    for (int r = 10; r <= 12; r++)
        for (int c = 20; c <= 22; c++) cell(r, c, u16(2 << 14 | WATER));
    cell(11, 30, BUSH);
    board.hide_water = true;
    board.record_tile_codes = true;
    run_frames(board);
    EXPECT_EQ(board.ground_tile, GROUND);
    for (int r = 10; r <= 12; r++)
        for (int c = 20; c <= 22; c++) EXPECT_EQ(fill_of(r, c), GROUND) << r << "," << c;
    for (int y = 80; y < 104; y++)
        for (int x = 160; x < 184; x++) {
            ASSERT_EQ(px(x, y), 128 + ((y & 7) < 4 ? 1 : 2)) << x << "," << y;
            ASSERT_EQ(board.tile_codes[size_t(y) * Board::WIDTH + x], GROUND);
        }
    EXPECT_EQ(px(240, 88), 128 + 6) << "bushes stay while only water is hidden";
    board.hide_water = false;
    board.hide_bushes = true;
    run_frames(board);
    EXPECT_EQ(px(240, 88), 128 + 1);
    EXPECT_EQ(px(160, 80), 128 + 3) << "water is back";
}

TEST_F(BoardGround, FillListTakesCompanionsOfTheMainWord) {
    fill_map(GROUND);
    for (int r = 20; r <= 21; r++)
        for (int c = 40; c <= 41; c++) cell(r, c, WATER);
    // A few cells of a companion (same colour, same bank pick) next to the main word, and one
    // of another colour, which never joins.
    cell(15, 35, GROUND_B);
    cell(15, 45, GROUND_B);
    cell(26, 44, GROUND_B);
    cell(26, 37, 1 << 11 | GROUND_C);
    board.hide_water = true;
    run_frames(board);
    int const list[2] = {GROUND, GROUND_B};
    for (int r = 20; r <= 21; r++)
        for (int c = 40; c <= 41; c++) {
            u32 h = ((u32(r) * 19349663u) ^ (u32(c) * 73856093u)) >> 4;
            EXPECT_EQ(fill_of(r, c), list[h % 2]) << r << "," << c;
        }
    // Shore cells: the eight neighbours of the region that are not hazards.
    EXPECT_GE(board.shore_fill[19 * 128 + 39], 0);
    EXPECT_GE(board.shore_fill[22 * 128 + 42], 0);
    EXPECT_EQ(board.shore_fill[23 * 128 + 40], -1);
}

TEST_F(BoardGround, NeighbourhoodsWrapAroundTheMapEdges) {
    fill_map(ROCK);
    // Water on the left edge and on the right edge of the same rows: one region.
    cell(30, 0, WATER);
    cell(31, 0, WATER);
    cell(30, 127, WATER);
    // Another ground close by on the right of the pond, more of the ground across the edge.
    for (int r = 22; r <= 39; r++) {
        for (int c = 3; c <= 7; c++) cell(r, c, 1 << 11 | GROUND_C);
        for (int c = 117; c <= 124; c++) cell(r, c, GROUND);
    }
    board.hide_water = true;
    run_frames(board);
    EXPECT_EQ(fill_of(30, 0), GROUND);
    EXPECT_EQ(fill_of(31, 0), GROUND);
    EXPECT_EQ(fill_of(30, 127), GROUND);
    EXPECT_GE(board.shore_fill[29 * 128 + 127], 0);
    EXPECT_GE(board.shore_fill[31 * 128 + 1], 0);
}

TEST_F(BoardGround, RegionWithoutCandidatesTakesTheGroundTileOrWordZero) {
    fill_map(ROCK);
    cell(5, 5, WATER);
    board.hide_water = true;
    run_frames(board);
    EXPECT_EQ(board.ground_tile, -1);
    EXPECT_EQ(fill_of(5, 5), 0);
    EXPECT_EQ(px(40, 40), 128);
    board.ground_tile = 3 << 11 | GROUND_B;
    board.choose_ground();  // clears the fill; no plain cell in view keeps the ground tile
    board.fill_ground();
    EXPECT_EQ(fill_of(5, 5), 3 << 11 | GROUND_B);
    cell(5, 5, ROCK);
    EXPECT_EQ(board.ground_for(0), 3 << 11 | GROUND_B) << "a cell with no fill takes the ground tile";
}

TEST_F(BoardGround, CellsOffTheMapHaveNeitherFillNorShore) {
    fill_map(GROUND);
    cell(0, 1, WATER);
    cell(63, 127, WATER);  // the last cell, next to the first
    board.hide_water = true;
    run_frames(board);
    ASSERT_GE(board.ground_fill[Board::MAP_CELLS - 1], 0);
    ASSERT_GE(board.shore_fill[0], 0);
    board.ground_tile = 2 << 11 | GROUND_B;
    for (int off : {-1, Board::MAP_CELLS}) {
        SCOPED_TRACE(off);
        EXPECT_EQ(board.ground_for(off), board.ground_tile);
        EXPECT_EQ(board.shore_for(off), -1);
    }
}

TEST_F(BoardGround, GroundTileStaysWhileItKeepsFourFifthsOfTheBest) {
    // The view is 49 rows by 65 columns of cells from the scroll position.
    auto view = [&](int first, int second) {
        fill_map(ROCK);
        int n = 0;
        for (int r = 0; r <= 48; r++)
            for (int c = 0; c <= 64; c++, n++)
                cell(r, c, n < first ? GROUND : n < first + second ? GROUND_B : ROCK);
        run_frames(board);
    };
    board.hide_bushes = true;
    view(1000, 10);
    EXPECT_EQ(board.ground_tile, GROUND);
    view(800, 1000);
    EXPECT_EQ(board.ground_tile, GROUND) << "800 x 5 is not below 1000 x 4";
    view(799, 1000);
    EXPECT_EQ(board.ground_tile, GROUND_B);
    view(0, 0);
    EXPECT_EQ(board.ground_tile, GROUND_B) << "no plain cell in view keeps the choice";
    view(5, 5);
    EXPECT_EQ(board.ground_tile, GROUND_B) << "an equal count keeps the previous choice";
    board.hide_bushes = false;
    run_frames(board);
    EXPECT_EQ(board.ground_tile, -1);
}

TEST_F(BoardGround, ShorePixelsWithHazardOnlyPensAreRedrawn) {
    fill_map(GROUND);
    cell(10, 10, WATER);
    cell(10, 11, SHORE);
    board.hide_water = true;
    run_frames(board);
    EXPECT_EQ(board.hazard_only_pens[3], 1);
    EXPECT_EQ(board.hazard_only_pens[1], 0) << "pen 1 is also in the ground";
    int shore = board.shore_fill[10 * 128 + 11];
    ASSERT_EQ(shore, GROUND);
    for (int y = 80; y < 88; y++) {
        int ground_px = (y & 7) < 4 ? 1 : 2;
        EXPECT_EQ(px(88, y), 128 + ground_px) << "pen 3 of the shore cell, from the ground";
        EXPECT_EQ(px(89, y), 128 + ground_px);
        EXPECT_EQ(px(90, y), 128 + 1) << "pen 1 keeps its own colour";
        EXPECT_EQ(px(92, y), 128 + 5);
    }
}

}  // namespace
