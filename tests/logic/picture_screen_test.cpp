// The static picture screens, and one interrupted-run sweep for each group of routines of the
// stage, object, scoring, chaser and palette code of the high fixed program.
#include "logic/ram_map.h"
#include "board/romzip.h"
#include "support/board_support.h"
#include "support/files.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

// Tests the routine that puts up a picture screen: it posts colour jobs in a RAM mailbox, waits
// for vertical blanks, sets up the map view and shows a few objects. The fixture replaces its
// callees with recorders and fills the object tables, so jobs, arguments and slots can be compared
// exactly. A separate sweep runs five other routines with interrupts and expects the same results
// as without. The last two tests let the real interrupt handler carry out the jobs, and the final
// one also draws the objects and counts their pixels.
constexpr u16 SHOW_SCREEN = 0xEDB2, WAIT_VBLANK = 0x8D50, SHOW_OBJECT = 0xB4B6;
constexpr u16 SET_32V_VECTORS = 0x8270, INIT_MAP_VIEW = 0x4000;  // A5
constexpr u16 LOAD_BLOCK = 0xDC3C, LOAD_PLAYFIELD = 0xDABA;
constexpr u16 TYPES_B = 0x0400;

// A copy of one slot's object variables, taken at the moment SHOW_OBJECT is called for it, so that
// later writes to the slot cannot change what is compared.
struct Shown {
    int slot;
    u8 type, frame, frame2, mode;
    u16 anim, x, y;
    bool operator==(const Shown&) const = default;
};

class PictureScreen : public testing::Test {
protected:
    LogicHarness h;
    std::vector<std::tuple<u16, u16, u16>> posts;  // mailbox, destination, source at each wait
    // For each call, the three argument words and then the bank A copy, which shows the page the
    // callee was called in.
    std::vector<std::vector<u16>> map_views;
    std::vector<Shown> shown;
    void SetUp() override {
        h.stand_in("F", WAIT_VBLANK, [this] {
            posts.emplace_back(t11rt::rw(ram::palette_mailbox), t11rt::rw(ram::palette_job_args),
                               t11rt::rw(ram::palette_job_args.at(1)));
        });
        h.stand_in_args("A5", INIT_MAP_VIEW, [this](const logic::Args& a) {
            std::vector<u16> v;
            // The arguments start at sp + 2, above the return address.
            for (int k = 0; k < 3; ++k) v.push_back(t11rt::rw(static_cast<u16>(a.sp + 2 + 2 * k)));
            v.push_back(t11rt::rw(ram::bank_a_copy));
            map_views.push_back(v);
            return T.r[0];
        });
        h.image.window16(0x1800, INIT_MAP_VIEW, 0);
        h.stand_in_args("F", SHOW_OBJECT, [this](const logic::Args& a) {
            const int s = t11rt::rw(static_cast<u16>(a.sp + 2));
            auto b = [](u16 cell) { return t11rt::RAM[cell]; };
            shown.push_back({s, b(ram::obj_type.at(s)), b(ram::obj_frame.at(s)), b(ram::obj_frame2.at(s)),
                             b(ram::obj_mode.at(s)), t11rt::rw(ram::obj_anim.at(s)),
                             t11rt::rw(ram::obj_x.at(s)), t11rt::rw(ram::obj_y.at(s))});
            return T.r[0];
        });
        h.stand_in("F", SET_32V_VECTORS);
        // Each slot gets values of its own, so a wrong index or stride shows. The three word
        // tables follow each other directly, ten bytes apiece: 0x7D9A, 0x7DA4, 0x7DAE. Slot 4, for
        // example, has type 0x74, animation 0x5A04, x 0x4000 and y 0x0407.
        for (int s = 0; s < 5; ++s) {
            h.image.window8(TYPES_B, u16(0x7D94 + s), u8(0x70 + s));
            h.image.window16(TYPES_B, u16(0x7D9A + 2 * s), u16(0x5A00 + s));
            h.image.window16(TYPES_B, u16(0x7DA4 + 2 * s), u16(0x1000 * s));
            h.image.window16(TYPES_B, u16(0x7DAE + 2 * s), u16(0x0100 * s + 7));
        }
    }
    void run(u16 screen) {
        // A test may call run several times, so the records and the call counts start afresh;
        // otherwise the count of 1 checked below would fail on the second run.
        posts.clear();
        map_views.clear();
        shown.clear();
        h.calls.clear();
        // Neither page is one the routine should end with, so the bank checks below prove that it
        // selected 0x3800 and 0x3C00 itself.
        h.select_banks(0x1000, 0x1400);
        T.r[6] = 0x0F00;
        for (int r = 1; r <= 3; ++r) T.r[r] = u16(0x1110 * r);
        h.push_args({screen});
        ASSERT_TRUE(h.call(SHOW_SCREEN).finished);
        // The argument word is still on the stack: removing it is the caller's work.
        EXPECT_EQ(T.r[6], 0x0F00 - 2);
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(T.r[r], u16(0x1110 * r)) << r;
        EXPECT_EQ(T.r[0], 0x3C00);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x3C00);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x3800));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x3C00));
        EXPECT_EQ(h.count(SET_32V_VECTORS), 1);
        EXPECT_EQ(h.ram16(ram::next_scroll_x), 0x2000);
        EXPECT_EQ(h.ram16(ram::next_scroll_y), 0);
    }
};

TEST_F(PictureScreen, ColoursMapAndObjectsOfEachScreen) {
    // One byte for each screen, the number of its last slot: 4 gives screen 0 five objects and 2
    // gives screen 1 three.
    h.image.fixed_bytes(0xFF2A, {4, 2});
    using Post = std::tuple<u16, u16, u16>;
    h.set_ram8(ram::flow_mode, 1);
    h.set_ram8(ram::game_state, 4);
    // A value other than 0, so that the 0 checked in run must have been written by the routine.
    h.set_ram16(ram::next_scroll_y, 0x55);
    run(1);
    EXPECT_EQ(posts, (std::vector<Post>{{LOAD_BLOCK, 16, 0}, {LOAD_BLOCK, 17, 2}, {LOAD_BLOCK, 15, 0}}));
    EXPECT_EQ(map_views, (std::vector<std::vector<u16>>{{0, 3, 6, 0x1800}}));
    ASSERT_EQ(shown.size(), 3u);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(shown[size_t(s)], (Shown{s, u8(0x70 + s), 3, 3, 0x80, u16(0x5A00 + s), u16(0x1000 * s),
                                           u16(0x100 * s + 7)})) << s;

    // Screen 0 with five objects: slot 4 has mode 0x90 and frame bytes 4; the playfield colours
    // by the flow byte and the state.
    struct Case { u8 flow, state; Post third; };
    // LOAD_PLAYFIELD comes with no arguments of its own: the 17 and 2 expected beside it are what
    // the second job left in the argument words. The flow byte alone does not decide, as flow 1
    // gives different jobs in states 4 and 5.
    for (Case c : {Case{1, 4, {LOAD_PLAYFIELD, 17, 2}}, Case{2, 3, {LOAD_PLAYFIELD, 17, 2}},
                   Case{1, 5, {LOAD_BLOCK, 15, 1}}, Case{0, 4, {LOAD_BLOCK, 15, 1}},
                   Case{3, 4, {LOAD_BLOCK, 15, 1}}}) {
        h.set_ram8(ram::flow_mode, c.flow);
        h.set_ram8(ram::game_state, c.state);
        run(0);
        ASSERT_EQ(posts.size(), 3u);
        EXPECT_EQ(posts[2], c.third) << int(c.flow) << " " << int(c.state);
        EXPECT_EQ(map_views, (std::vector<std::vector<u16>>{{0, 3, 5, 0x1800}}));
        ASSERT_EQ(shown.size(), 5u);
        EXPECT_EQ(shown[3].mode, 0x80);
        EXPECT_EQ(shown[4], (Shown{4, 0x74, 4, 4, 0x90, 0x5A04, 0x4000, 0x0407}));
    }
}

TEST_F(PictureScreen, SweepKeepsItsResult) {
    h.image.fixed_bytes(0xFF2A, {1, 1});
    testsupport::SweepOptions o;
    o.setup = [this] {
        SetUp();
        h.select_banks(0x1000, 0x1400);
        T.r[6] = 0x0F00;
        h.push_args({1});
    };
    auto sweep = h.sweep(SHOW_SCREEN, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::expect_sweep_unchanged(sweep, {});
}

// One sweep for each group: an interrupt at every sync point leaves the same result.
TEST(HighProgramSweeps, InterruptedRunsEndAlike) {
    struct Routine { const char* name; u16 pc; std::function<void(LogicHarness&)> setup; };
    const Routine routines[] = {
        {"spawn_counted_object", 0xD35E, [](LogicHarness& h) {
             h.stand_in("F", 0x9152, [] { T.r[0] = 0x21; });
             h.stand_in_args("F", 0xCE24, [](const logic::Args&) { return u16(1); });
             // Nineteen counts of 1 agree with the total of 19 set below.
             for (int k = 1; k <= 19; ++k) h.set_ram8(u16(ram::event_counts + k), 1);
             h.set_ram8(ram::event_total, 19);
         }},
        {"start_object", 0xD47C, [](LogicHarness& h) {
             h.stand_in_args("F", 0x8E78, [](const logic::Args&) { return T.r[0]; });
             h.stand_in_args("F", 0xBF18, [](const logic::Args&) { return T.r[0]; });
             // Offset 3 is the entry for type 3, the type that slot 6 is given on the next line.
             h.image.window8(0x0400, 0x6567 + 3, 2);
             h.set_ram8(ram::obj_type.at(6), 3);
             h.push_args({6});
         }},
        {"swap_players", 0xE730, [](LogicHarness& h) {
             for (u16 a : {0x8D50, 0x8E6A, 0x8E72, 0x8F50, 0x8F62}) h.stand_in("F", a);
             h.stand_in_args("F", 0x8EA2, [](const logic::Args&) { return T.r[0]; });
             // The largest value is 61 * 3 = 183, which fits a byte, so all 62 bytes differ and a
             // misplaced one is noticed.
             for (int i = 0; i < 62; ++i) h.set_ram8(u16(ram::player_block + i), u8(i * 3));
         }},
        {"set_object7_motion", 0xE13A, [](LogicHarness& h) {
             // Row 5, column 4 of a table with eight words to a row: 0x4138 + 2 * 44 = 0x4190,
             // matching the first two arguments.
             h.image.window16(0x2400, 0x4138 + 2 * (8 * 5 + 4), 0x0123);
             h.push_args({5, 4, 7, 9});
         }},
        {"fade_sprite_palette", 0xDB4E, [](LogicHarness& h) {
             h.set_ram8(ram::fade_level, 3);
             h.set_ram8(ram::current_player, 1);
         }},
    };
    for (const Routine& r : routines) {
        LogicHarness h;
        testsupport::SweepOptions o;
        o.setup = [&] {
            h.select_banks(0x3800, 0x3C00);
            // Has to come before r.setup, which may push arguments on the stack that R6 points to.
            T.r[6] = 0x0F00;
            r.setup(h);
        };
        auto sweep = h.sweep(r.pc, o);
        ASSERT_TRUE(sweep.plain.finished) << r.name;
        // Guards against a sweep with hardly any interrupted runs, which would pass without having
        // tested much.
        EXPECT_GT(sweep.runs.size(), 10u) << r.name;
        SCOPED_TRACE(r.name);
        testsupport::expect_sweep_unchanged(sweep, {});
    }
}

// The screen's colours through the mailbox: each job runs in the vertical blank of the screens
// interrupt set (irq_vblank_play) while the routine waits for it.
TEST(PictureScreenFrames, ColourJobsRunInTheVerticalBlanks) {
    LogicHarness h;
    // The word at address a is 0x6000 + (a - 0x7E00) / 2, so a palette entry tells where it was
    // read from.
    for (u16 a = 0x7E00; a < 0x8000; a = u16(a + 2)) h.image.window16(0x1C00, a, u16(0x6000 + (a - 0x7E00) / 2));
    h.image.fixed_bytes(0xFF2A, {0, 0});
    h.stand_in_args("A5", INIT_MAP_VIEW, [](const logic::Args&) { return T.r[0]; });
    h.stand_in_args("F", SHOW_OBJECT, [](const logic::Args&) { return T.r[0]; });
    h.stand_in("F", SET_32V_VECTORS);
    // The handler's other work.
    h.stand_in("B1", 0x7D82);
    h.stand_in("A5", 0x5D86);
    h.stand_in("B3", 0x7A3A);
    h.stand_in("A7", 0x4314);
    h.stand_in("F", 0x80A4);
    h.stand_in("F", 0x8036);
    h.set_ram16(0x4C, 0x899C);  // the vertical-blank vector
    // The second word of the vector is the handler's status word: 0xE0 is priority 7, which holds
    // off other maskable interrupts while it runs.
    h.set_ram16(0x4E, 0x00E0);
    h.set_ram8(ram::fade_target, 0xFF);
    // The timer stops at 0xFFFF, so the handler has no game-over countdown to work on.
    h.set_ram16(ram::game_over_timer, 0xFFFF);
    h.select_banks(0x3800, 0x3C00);
    std::vector<std::pair<u16, int>> writes;  // palette address, vertical blanks so far
    // Notes the frame count at the time of each write, which is how the jobs are later matched to
    // vertical blanks.
    h.board().on_palette_write = [&](u16 a, u16, u16) { writes.push_back({a, h.ram16(ram::frame_count)}); };
    T.r[6] = 0x0F00;
    // Priority 0 lets the interrupts in; the routine depends on them to get past its waits.
    T.psw = 0;
    h.push_args({1});
    testsupport::MainOptions o;
    o.budget = o.refill = 300;
    // An upper limit, so that a wait that never ends fails the test instead of hanging it.
    o.max_yields = 100000;
    o.on_yield = [&](int y) {
        // Raises the vertical-blank line at every 40th yield, which leaves the routine time to run
        // between two blanks.
        if (y % 40 == 0) h.machine->main_set_irq_lines(0x8);
    };
    ASSERT_TRUE(h.call(SHOW_SCREEN, o).finished);
    EXPECT_EQ(h.ram16(ram::palette_mailbox), 0);
    const u16* pal = h.board().palette_ram;
    for (int k = 0; k < 16; ++k) {
        // Sprite colours are stored last first: the word at 0x7F0C (0x6086) goes to entry 15, and
        // entry 0 gets 0x6095. Set 2 begins 64 bytes further on, as a set is 16 words. The
        // playfield group below is copied in forward order.
        EXPECT_EQ(pal[15 - k], u16(0x6000 + (0x7F0C - 0x7E00) / 2 + k)) << "sprite group 0 from set 0";
        EXPECT_EQ(pal[16 + 15 - k], u16(0x6000 + (0x7F0C + 64 - 0x7E00) / 2 + k)) << "group 1 from set 2";
        EXPECT_EQ(pal[128 + 112 + k], u16(0x6000 + (0x7EAC - 0x7E00) / 2 + k)) << "playfield group 7";
    }
    // Sixteen, sixteen and sixteen colour writes, each job in a vertical blank of its own.
    ASSERT_EQ(writes.size(), 48u);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(writes[size_t(16 * j)].second, writes[size_t(16 * j + 15)].second);
        // The first job has no write before it; for j = 1 this compares write 16 with write 15.
        if (j) {
            EXPECT_GT(writes[size_t(16 * j)].second, writes[size_t(16 * j - 1)].second);
        }
    }
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
}

// A whole picture screen: show_screen_objects with the real object chain, palette jobs and
// sprite-list handler, rendered through the board. Two objects of two pieces (a square and a
// ring) in sprite colour groups 0 and 1.
TEST(PictureScreenFrames, RenderedScreen) {
    LogicHarness h;
    u8 square[256], ring[256];
    for (int i = 0; i < 256; ++i) {
        const int r = i / 16, c = i % 16;
        square[i] = 5;
        // A border two pixels wide: 256 - 12 * 12 = 112 pixels in pen 9 around a hole of pen 0.
        ring[i] = (r < 2 || r > 13 || c < 2 || c > 13) ? 9 : 0;
    }
    testsupport::put_object(h.rom, 1 << 11 | 0x010, square);
    testsupport::put_object(h.rom, 1 << 11 | 0x011, ring);
    // Must follow both put_object calls, since it decodes the graphics from the ROM they changed.
    h.board().gfx.decode(h.rom);
    // Colours: sprite set 0 and set 2 (page 0x1C00, stored last colour first), pens 5 and 9.
    h.image.window16(0x1C00, u16(0x7F0C + 2 * (15 - 5)), 0xF00F);
    // Pen 9 is at 0x7F0C + 2 * 6 = 0x7F18. The colours of set 2 differ from those of set 0, so a
    // piece drawn in the wrong sprite group would add a third colour to the count at the end.
    h.image.window16(0x1C00, u16(0x7F0C + 2 * (15 - 9)), 0x0F0F);
    h.image.window16(0x1C00, u16(0x7F0C + 64 + 2 * (15 - 5)), 0x00FF);
    h.image.window16(0x1C00, u16(0x7F0C + 64 + 2 * (15 - 9)), 0xFF0F);
    // Screen 1 shows slots 0 and 1, type 3, both on one looping animation.
    h.image.fixed_bytes(0xFF2A, {0, 1});
    h.image.fixed_bytes(0xFD7C, {0x02, 0x04, 0x08, 0x10, 0x20, 0x40});
    h.image.fixed_words(0xFC5E, {0x50, 0x54, 0x58, 0x5C});  // the 32V vectors
    h.image.window16(0x0000, u16(0x5BCC + 2 * 3), 0x0100);
    h.image.window8(0x0000, u16(0x5C96 + 3), 2);
    // The second word carries the animation's own start address, 0x4800, so its single step
    // repeats.
    h.image.window_words(0x0000, 0x4800, {0x0120, 0x8000 | 0x4800});
    h.image.window_bytes(0x3000, 0x4120, {0x03, 0x01, 0xFF, 0x10, 0x00, 0x01, 0x11, 0x00});
    for (int s = 0; s < 2; ++s) {
        h.image.window8(TYPES_B, u16(0x7D94 + s), 3);
        h.image.window16(TYPES_B, u16(0x7D9A + 2 * s), 0x4800);
        // The objects are set apart in x and, on the next line, in y: if one covered part of the
        // other, the pixel counts at the end would be too low.
        h.image.window16(TYPES_B, u16(0x7DA4 + 2 * s), u16(0x6000 + 0x1000 * s));
        h.image.window16(TYPES_B, u16(0x7DAE + 2 * s), u16(0x2345 + 0x0C00 * s));
    }
    h.stand_in_args("A5", INIT_MAP_VIEW, [](const logic::Args&) { return T.r[0]; });
    for (auto [seg, a] : {std::pair{"B1", 0x7D82}, {"A5", 0x5D86}, {"B3", 0x7A3A}, {"A7", 0x4314},
                          {"F", 0x80A4}, {"F", 0x8036}})
        h.stand_in(seg, u16(a));
    h.set_ram16(0x4C, 0x899C);
    h.set_ram16(0x4E, 0x00E0);
    h.set_ram8(ram::fade_target, 0xFF);
    h.set_ram16(ram::game_over_timer, 0xFFFF);
    // 0xFF marks an empty list, because 0 is itself a slot number.
    h.set_ram8(ram::object_chain, 0xFF);
    h.set_ram8(ram::sprite_heads, 0xFF);
    h.set_ram8(ram::sprite_heads + 1, 0xFF);
    h.board().select_video_page(0);
    h.select_banks(0x3800, 0x3C00);
    T.r[6] = 0x0F00;
    T.psw = 0;
    h.push_args({1});
    testsupport::MainOptions o;
    o.budget = o.refill = 300;
    o.max_yields = 100000;
    o.on_yield = [&](int y) {
        if (y % 40 == 0) h.machine->main_set_irq_lines(0x8);
    };
    ASSERT_TRUE(h.call(SHOW_SCREEN, o).finished);
    EXPECT_EQ(h.ram16(0x0050), 0xB8FC) << "the sprites-only 32V handler";
    // Two frames of the sprites-only handler, as its interrupts at phases 1 and 4 run it.
    h.set_ram16(ram::scroll_x, 0x2000);
    for (u8 phase : {u8(0), u8(3), u8(0), u8(3)}) {  // the handler counts it up first
        h.set_ram8(ram::irq32_phase, phase);
        T.r[6] = 0x0F00;
        // Stands for the status word an interrupt would have pushed, which the handler's return
        // takes off the stack.
        t11rt::push(0);
        ASSERT_TRUE(h.call(0xB8FC).finished);
    }
    // The colour jobs wrote to palette_ram, so the snapshot is brought up to date by hand before
    // the lines are drawn.
    std::copy(std::begin(h.board().palette_ram), std::end(h.board().palette_ram), h.board().palette_snapshot);
    h.board().rendered_line = -1;
    h.board().catch_up(383);
    std::vector<u32> rgb(Board::WIDTH * Board::HEIGHT);
    h.board().frame_rgb(rgb.data());
    testsupport::TempDir dir;
    ASSERT_TRUE(write_png(dir.file("picture_screen.png"), rgb.data(), Board::WIDTH, Board::HEIGHT));
    // If the variable is set, its value is the path for a second copy to look at; if not, getenv
    // returns null and this line does nothing.
    if (const char* keep = std::getenv("KYX_KEEP_PNG")) write_png(keep, rgb.data(), Board::WIDTH, Board::HEIGHT);
    // Both objects whole, in the colours the mailbox jobs loaded into sprite group 0 (pen 5
    // red, pen 9 green): two squares of 256 pixels and two rings of 112.
    std::map<u32, int> colours;
    // The top left pixel serves as the background colour, so no object may reach that corner. The
    // mask drops the top byte, which is not part of the colour.
    for (u32 px : rgb)
        if ((px & 0xFFFFFF) != (rgb[0] & 0xFFFFFF)) colours[px & 0xFFFFFF]++;
    ASSERT_EQ(colours.size(), 2u);
    std::vector<int> counts;
    for (auto [c, n] : colours) counts.push_back(n);
    // The map is ordered by colour value; sorting the counts keeps the check independent of which
    // colour comes first.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<int>{2 * 112, 2 * 256}));
    EXPECT_EQ(h.ram8(ram::object_chain), 1) << "both objects in the chain";
}

}  // namespace
