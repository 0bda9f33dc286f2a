// Attract mode of the whole machine on GameWorld from power-on, through every screen of its
// cycle: the picture screen, the demos, the score step's text and high-score table, and the
// fourth cycle's text; and the game start's screen. KYX_KEEP_GAME=<folder> keeps a screenshot
// of each attract screen.
#include "support/game_world.h"
#include "support/game_world_sprites.h"
#include "support/map_view_area.h"
#include "support/sound_rom_tables.h"
#include "support/text_world.h"

#include "data/leveldata.h"
#include "logic/ram_map.h"
#include "runtime/nativemachine.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

namespace ram = logic::ram;
namespace tw = testsupport::TextWorld;
using testsupport::attract_title_col;
using testsupport::attract_title_row;

constexpr u16 BOX = 0xE000;  // text attribute of the boxes and script strings

// The halves of blocks the map view of `machine` stands drawn with (map_view_area.h), against
// the map of its level as the tools read the world's tables. The area's columns are the grid's
// columns from `first_column` on; each of its cells lies in rows 0-3 of the grid, where the
// playfield holds the tile words of the cell's block, or is one of the words around the grid,
// which hold zero (a block of zeros, which the tools do not read as a block), and every row of
// the grid is drawn. "" or the first difference.
std::string map_view_against_level(NativeMachine const& machine, RomSet const& rom, int first_column) {
    int const level = machine.board.main_ram[ram::level];
    LevelSet levels;
    std::string err;
    if (!levels.load(rom, err)) return err;
    auto m = std::find_if(levels.maps.begin(), levels.maps.end(), [&](LevelMap const& l) { return l.level == level; });
    if (m == levels.maps.end()) return "no map of level " + std::to_string(level);
    u16 const map_bank = levels.r16(static_cast<u32>(0xFEB2 + 2 * level));
    std::set<int> rows;
    std::string differs;
    testsupport::for_each_drawn_half(machine.board.main_ram, [&](testsupport::DrawnHalf const& h) {
        if (!differs.empty()) return;
        std::string const where = "cell word " + std::to_string(h.cell) + " (column " + std::to_string(h.across) +
                                  ", half-row " + std::to_string(h.up) + " up)";
        int const offset = static_cast<u16>(h.cell - m->map_pointer), r = offset / m->row_stride, c = offset % m->row_stride / 2;
        if (offset % 2 || r >= m->height || c >= m->width) {
            if (levels.cell_pointer(map_bank, h.cell) != 0) differs = where + " lies outside the grid and is not zero";
            return;
        }
        if (c != first_column + h.across) {
            differs = where + " is the grid's column " + std::to_string(c);
            return;
        }
        rows.insert(r);
        LevelBlock const& block = m->blocks[size_t(m->cells[size_t(r * m->width + c)])];
        BlockHalf const& half = h.row & 1 ? block.bottom : block.top;
        for (int i = 0; i < 128 && differs.empty(); ++i) {
            int const tile_row = h.row * 8 + i / 16, tile_col = h.column * 16 + i % 16;
            u16 const drawn = machine.board.playfield_ram[tile_row >> 5][(tile_row & 31) * 128 + tile_col];
            if (drawn != half.tiles[size_t(i)])
                differs = where + ": tile " + std::to_string(i) + " drawn " + std::to_string(drawn) + ", the block's " +
                          std::to_string(half.tiles[size_t(i)]);
        }
    });
    if (differs.empty() && rows != std::set<int>{0, 1, 2, 3}) differs = "the grid's rows drawn are not rows 0-3";
    return differs;
}

class AttractScreens : public testing::Test {
protected:
    static inline testsupport::GameWorld* world = nullptr;
    static inline std::unique_ptr<NativeMachine> machine;
    static inline long frames = 0;

    static void SetUpTestSuite() {
        world = new testsupport::GameWorld;
        machine = std::make_unique<NativeMachine>(world->rom);
        machine->reset();
    }
    static void TearDownTestSuite() {
        machine.reset();
        delete world;
        world = nullptr;
    }

    // Runs the machine on to frame n since power-on (the tests run in frame order).
    static void run_to(long n) {
        for (; frames < n; ++frames) machine->run_frame();
    }
    static u8 ram8(u16 a) { return machine->board.main_ram[a]; }
    static u16 cell(int row, int col) { return machine->board.alpha_ram[row * 64 + col]; }
    static bool large_text_at(int row, int col, std::string const& text, u16 attr = BOX) {
        for (size_t i = 0; i < text.size(); ++i) {
            std::array<u16, 4> c = tw::large_cells(text[i], attr);
            int x = col + 2 * static_cast<int>(i);
            if (cell(row, x) != c[0] || cell(row, x + 1) != c[1] || cell(row + 1, x) != c[2] || cell(row + 1, x + 1) != c[3])
                return false;
        }
        return true;
    }
    static bool title_shown(int n) {
        return large_text_at(attract_title_row(n), attract_title_col(n), testsupport::ATTRACT_TITLES[n]);
    }

    // The picture as RGB words, written as a PNG where KYX_KEEP_GAME names a folder.
    static std::vector<u32> picture(std::string const& name) {
        std::vector<u32> px(Board::WIDTH * Board::HEIGHT);
        machine->board.frame_rgb(px.data());
        if (char const* keep = std::getenv("KYX_KEEP_GAME")) {
            std::filesystem::create_directories(keep);
            std::vector<u8> rgb;
            for (u32 p : px) rgb.insert(rgb.end(), {u8(p >> 16), u8(p >> 8), u8(p)});
            png_image img{};
            img.version = PNG_IMAGE_VERSION;
            img.width = Board::WIDTH;
            img.height = Board::HEIGHT;
            img.format = PNG_FORMAT_RGB;
            EXPECT_TRUE(png_image_write_to_file(&img, (std::string(keep) + "/" + name + ".png").c_str(), 0, rgb.data(), 0, nullptr));
        }
        return px;
    }
    static u32 at(std::vector<u32> const& px, int x, int y) { return px[size_t(y) * Board::WIDTH + size_t(x)] & 0xFFFFFF; }

    // The attract state at a frame: the cycle count, the step shown and the level.
    static void expect_step(int cycle, int step, int level) {
        EXPECT_EQ(ram8(ram::game_state), 4);
        EXPECT_EQ(ram8(ram::attract_cycle), cycle);
        EXPECT_EQ(ram8(ram::attract_step), step);
        EXPECT_EQ(ram8(ram::level), level);
        EXPECT_EQ(ram8(ram::sound_error), 0);
    }
};

// Frame 250: the first cycle's picture (screen 1 over level 6): the three screen objects with
// one sprite piece each, both attract boxes, the picture's box, its title and a small string,
// over the grid of level 6.
TEST_F(AttractScreens, FirstCycleShowsThePicture) {
    run_to(250);
    expect_step(1, 0, 6);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(ram8(ram::obj_type.at(s)), 1 + s) << s;
        EXPECT_EQ(ram8(ram::obj_sprite_req.at(s)), 1) << s;
        EXPECT_TRUE(ram8(ram::obj_flags.at(s)) & 0x80) << s;
    }
    EXPECT_EQ(ram8(ram::obj_type.at(3)), 0);
    EXPECT_TRUE(title_shown(1));
    EXPECT_EQ(cell(34, 56), tw::small_cell('S', BOX));  // string 0x70 ("S70") in the small font
    EXPECT_EQ(cell(36, 2), BOX | 0x110);  // the picture's box, top left
    EXPECT_EQ(cell(20, 8), BOX | 0x110);  // attract box 0x78A0
    EXPECT_EQ(cell(1, 2), BOX | 0x110);   // attract box 0x78A6
    // The playfield: the grid of level 6 as its tables lay it out, from its first column.
    EXPECT_EQ(map_view_against_level(*machine, world->rom, 0), "");
    std::vector<u32> px = picture("1_picture");
    EXPECT_NE(at(px, 8 * 8 + 3, 8 * 10 + 3), 0u);  // a glyph box of the first title
    // Objects 1 and 2 (x 0x3800 and 0x5800 less the scroll, frames 8 pixels left of it): red
    // squares of sprite colour set 0.
    u32 red = at(px, 223, 167);
    EXPECT_NE(red, 0u);
    EXPECT_EQ(red & 0x00FFFF, 0u);
    EXPECT_EQ(at(px, 351, 215), red);
    EXPECT_NE(at(px, 223 + 16, 167), red);  // the playfield beside the first
}

// The screens that follow, each at a frame inside its time: the demos over the town with their
// scripts, the score step (its text in cycle 2, the high-score table in cycle 4 on the blue
// background it sets), the fourth cycle's text over a cleared playfield.
TEST_F(AttractScreens, CycleRunsThroughEveryScreen) {
    // Demo 1 (cycle 1 is odd: no score step).
    run_to(700);
    expect_step(1, 2, 0);
    EXPECT_EQ(ram8(ram::stage), 9);
    EXPECT_TRUE(title_shown(5));  // demo 1's title
    picture("2_demo1");

    // Cycle 2: the picture again, then the score step's text (attract_cycle & 7 = 2).
    run_to(900);
    expect_step(2, 0, 6);
    run_to(1300);
    expect_step(2, 1, 6);
    EXPECT_TRUE(title_shown(3));  // "SCORES"
    EXPECT_EQ(machine->board.palette_ram[0x80], 0x004F);
    std::vector<u32> px = picture("3_score_text");
    EXPECT_NE(at(px, 300, 250), 0u);  // the blue background
    EXPECT_EQ(at(px, 300, 250), at(px, 10, 200));

    // Demo 2, then cycle 3's picture and demo 3.
    run_to(1900);
    expect_step(2, 2, 0);
    EXPECT_TRUE(title_shown(6));
    run_to(2100);
    expect_step(3, 0, 6);
    run_to(2560);
    expect_step(3, 2, 0);
    EXPECT_TRUE(title_shown(7));
    picture("2b_demo3");

    // Cycle 4: the fourth cycle's text from the hint table, then the high-score table.
    run_to(3000);
    expect_step(4, 0, 0);
    EXPECT_TRUE(large_text_at(attract_title_row(1), 8, testsupport::FOURTH_CYCLE_TITLE));
    EXPECT_EQ(ram8(ram::text_table), 0xC8);  // back to the attract table 0x5AC8
    picture("4_fourth_cycle");
    run_to(3500);
    expect_step(4, 1, 0);
    // Entry 1 of the first table (entry 0's row lies under attract box 0x78A6) and entry 15, the
    // first of the second table: the initials of the sound ROM's default tables.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cell(6, 4 + i), tw::small_cell(testsupport::default_score(1).letters[i], BOX)) << i;
        EXPECT_EQ(cell(4, 36 + i), tw::small_cell(testsupport::default_score2(0).letters[i], BOX)) << i;
    }
    px = picture("5_high_scores");
    EXPECT_NE(at(px, 8 * 4 + 3, 8 * 6 + 3), at(px, 300, 300));  // initials in text set 1
}

// Two coins and the start, as the shell gives them: the game start shows level 7, its map view
// drawn with the grid of level 7 as its tables lay it out.
TEST_F(AttractScreens, GameStartShowsTheGridOfLevel7) {
    NativeMachine m(world->rom);
    m.reset();
    for (int f = 0; f < 1000; ++f) {
        auto held = [f](int from, int to) { return f >= from && f < to; };
        m.board.inputs.coin1 = held(700, 712) || held(730, 742);
        m.board.inputs.button1 = held(950, 960);
        m.run_frame();
    }
    ASSERT_EQ(m.board.main_ram[ram::level], 7);
    EXPECT_EQ(map_view_against_level(m, world->rom, 6), "");
}

}  // namespace
