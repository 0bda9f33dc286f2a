// The palette jobs of the high fixed program: the sprite fade, the fade step, the colour-block
// loader, the colour word 0x1092 and the mailbox runner.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 FADE_SPRITES = 0xDB4E, STEP_FADE = 0xDBE2, LOAD_BLOCK = 0xDC3C;
constexpr u16 SET_1092 = 0xDD5C, RUN_JOB = 0xDDEC, FADE_PLAYFIELD = 0xDB00;
// The two pages get different colour patterns, so a pen's value tells both the page and the
// address it was read from.
constexpr u16 TYPES_B = 0x0400, B1 = 0x1C00;

// Recognisable colours: page TYPES_B word at a is 0x4000 + index, page B1 0x6000 + index.
u16 types_word(u16 a) { return static_cast<u16>(0x4000 + (a - 0x7E00) / 2); }
// Address 0x7F2C has index 0x96, so this page gives 0x6096 and the types page 0x4096.
u16 b1_word(u16 a) { return static_cast<u16>(0x6000 + (a - 0x7E00) / 2); }

// Fills two ROM pages with recognisable colours and maps a third pair of banks, then calls one
// palette routine at a time and reads the pens back. The routines have to map the colour pages
// themselves, so the starting pair also serves to check that they put the caller's banks back.
class PaletteJobs : public testing::Test {
protected:
    LogicHarness h;
    void SetUp() override {
        for (u16 a = 0x7E00; a < 0x8000; a = u16(a + 2)) {
            h.image.window16(TYPES_B, a, types_word(a));
            h.image.window16(B1, a, b1_word(a));
        }
        T.r[6] = 0x0F00;
        h.select_banks(0x3800, 0x3C00);
    }
    u16 pen(int e) const { return h.machine->board.palette_ram[e]; }
    // Zero isn't one of the pattern colours, so a pen that reads 0 afterwards wasn't written.
    void clear_palette() {
        std::fill(std::begin(h.board().palette_ram), std::end(h.board().palette_ram), 0);
    }
    // Checks the RAM copies and the board's own banks, since restoring one without the other would
    // leave them out of step.
    void banks_as_before() {
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x3C00);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x3800));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x3C00));
    }
};

TEST_F(PaletteJobs, SpriteFadeReversesEachGroupAndTakesGroupZeroByPlayer) {
    for (u8 player : {u8(0), u8(1)}) {
        // A negative level brightens: subtracting -1 adds 1 to the word.
        for (s8 level : {s8(0), s8(5), s8(-1)}) {
            clear_palette();
            h.set_ram8(ram::current_player, player);
            h.set_ram8(ram::fade_level, u8(level));
            ASSERT_TRUE(h.call(FADE_SPRITES).finished);
            banks_as_before();
            EXPECT_EQ(T.r[6], 0x0F00);
            for (int e = 0; e < 64; ++e) {
                const int g = e / 16, j = 15 - e % 16;
                // The first pen of a group takes the last word of its table. Pen 0 reads 0x7F2C +
                // 30 = 0x7F4A, and pen 0x30, in group 3, reads 0x7F4C + 2 * 47 = 0x7FAA, the
                // address patched below.
                const u16 a = static_cast<u16>(g == 0 ? 0x7F2C + 2 * j : 0x7F4C + 2 * (16 * (g - 1) + j));
                // Only group 0 depends on the player; groups 1 to 3 come from the types page for
                // both.
                const u16 w = g == 0 && player ? b1_word(a) : types_word(a);
                EXPECT_EQ(pen(e), u16(w - level)) << e << " level " << int(level);
            }
            for (int e = 64; e < 256; ++e) EXPECT_EQ(pen(e), 0) << e;
        }
    }
    // The plain word subtraction: intensity 4 less 5 borrows from the blue nibble.
    h.image.window16(TYPES_B, 0x7FAA, 0x8F34);
    h.set_ram8(ram::current_player, 0);
    h.set_ram8(ram::fade_level, 5);
    h.call(FADE_SPRITES);
    EXPECT_EQ(pen(0x30), 0x8F2F);
}

TEST_F(PaletteJobs, FadeStepsToItsTargetOnOddFramesAndEndsOnAnEvenOne) {
    std::vector<int> sprite_levels, playfield_levels;
    h.stand_in("F", FADE_SPRITES, [&] { sprite_levels.push_back(s8(t11rt::RAM[ram::fade_level])); });
    h.stand_in("F", FADE_PLAYFIELD, [&] { playfield_levels.push_back(s8(t11rt::RAM[ram::fade_level])); });
    h.set_ram8(ram::fade_level, 0);
    h.set_ram8(ram::fade_target, 12);
    int ended_at = -1;
    for (u16 frame = 1; frame <= 30; ++frame) {
        h.set_ram16(ram::frame_count, frame);
        ASSERT_TRUE(h.call(STEP_FADE).finished);
        if (ended_at < 0 && h.ram8(ram::fade_target) == 0xFF) ended_at = frame;
    }
    // One level for each odd frame from 1 to 23. Frames 25 to 30 add nothing, as the target is
    // 0xFF by then.
    EXPECT_EQ(sprite_levels, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(playfield_levels, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(ended_at, 24) << "the even frame after the level reached 12 on frame 23";
    // A target equal to the level on an odd frame: one below, back, then the end.
    sprite_levels.clear();
    playfield_levels.clear();
    h.set_ram8(ram::fade_level, 4);
    h.set_ram8(ram::fade_target, 4);
    std::vector<int> targets;
    for (u16 frame = 1; frame <= 4; ++frame) {
        h.set_ram16(ram::frame_count, frame);
        h.call(STEP_FADE);
        targets.push_back(s8(h.ram8(ram::fade_target)));
    }
    // A level that isn't below the target is stepped down, so frame 1 goes from 4 to 3. Frame 2 is
    // even and finds no match, frame 3 steps back up to 4, and frame 4 finds the match and ends
    // the fade.
    EXPECT_EQ(sprite_levels, (std::vector<int>{3, 4}));
    EXPECT_EQ(playfield_levels, (std::vector<int>{3, 4}));
    EXPECT_EQ(targets, (std::vector<int>{4, 4, 4, -1}));
}

TEST_F(PaletteJobs, BlockLoaderWritesOneGroupOfItsKind) {
    struct Case {
        // The destination picks both the kind and the group. In these cases 2 and 7 write 4 pens
        // at 64 + 4 * destination, 8 and 15 write 16 pens at 128 + 16 * (destination - 8), and 16
        // and 17 write 16 reversed pens at 16 * (destination - 16). The source steps through the
        // table by one group: 8 bytes for the small kind, 32 for the others.
        u16 destination, source;
        int first_pen, pens;
        bool reversed;
        u16 table;
    };
    for (const Case& c : {Case{2, 1, 64 + 8, 4, false, u16(0x7F6C + 8)},
                          Case{7, 3, 64 + 28, 4, false, u16(0x7F6C + 24)},
                          Case{8, 0, 128, 16, false, 0x7EAC},
                          Case{15, 1, 128 + 112, 16, false, u16(0x7EAC + 32)},
                          Case{16, 0, 0, 16, true, 0x7F0C},
                          Case{17, 2, 16, 16, true, u16(0x7F0C + 64)}}) {
        clear_palette();
        h.set_ram16(ram::palette_job_args, c.destination);
        h.set_ram16(ram::palette_job_args.at(1), c.source);
        ASSERT_TRUE(h.call(LOAD_BLOCK).finished);
        banks_as_before();
        EXPECT_EQ(T.r[6], 0x0F00);
        for (int e = 0; e < 256; ++e) {
            const int k = e - c.first_pen;
            u16 want = 0;
            // Pens outside the group have to stay 0, so a write that runs past either end is
            // caught.
            if (k >= 0 && k < c.pens) want = b1_word(u16(c.table + 2 * (c.reversed ? 15 - k : k)));
            EXPECT_EQ(pen(e), want) << "destination " << c.destination << " pen " << e;
        }
    }
}

TEST_F(PaletteJobs, Colour1092ByTownOrParkProgress) {
    h.image.window16(0x2000, 0x5ED2, 0x1357);
    // The number of thresholds reached picks the colour: none gives 0x800F, one 0xC73A, two
    // 0xEEFA, three 0xFF19. A timer of 250 passes 100 and 200 but not 300, so it gives 0xEEFA.
    h.set_ram16(ram::medal_thresholds.at(1), 100);
    h.set_ram16(ram::medal_thresholds.at(2), 200);
    h.set_ram16(ram::medal_thresholds.at(3), 300);
    struct Case { u8 level, park_state, park; s16 timer, points; u16 want; };
    // Where both timer and points are set, or only the unused one, the row shows which is read:
    // park 0 with 500 points still gives 0x800F, as it goes by the timer. State 0xF0 is left alone
    // like state 6, so the state is compared as unsigned.
    for (const Case& c : {Case{0, 0, 0, 0, 0, 0x1357},        // the town's ROM word
                          Case{1, 0, 0, 0, 500, 0x800F},      // a value of 0
                          Case{1, 0, 1, 99, 0, 0x800F},
                          Case{1, 0, 1, 100, 0, 0xC73A},      // equal counts as reached
                          Case{1, 0, 0, 250, 0, 0xEEFA},
                          Case{2, 0, 1, 300, 0, 0xFF19},
                          Case{3, 0, 2, 300, 150, 0xC73A},    // parks 2 and up: the points
                          Case{3, 5, 3, 0, 999, 0xFF19},
                          Case{3, 0, 2, 0, -5, 0x800F},       // signed compares
                          Case{3, 6, 2, 0, 999, 0xAAAA},      // state 6 and up: left alone
                          Case{3, 0xF0, 2, 0, 999, 0xAAAA}}) {
        // A marker that matches none of the colours, so a skipped write can be seen.
        h.board().palette_ram[0x49] = 0xAAAA;
        h.set_ram8(ram::level, c.level);
        h.set_ram8(ram::park_state, c.park_state);
        h.set_ram8(ram::park_number, c.park);
        h.set_ram16(ram::park_timer, u16(c.timer));
        h.set_ram16(ram::park_points, u16(c.points));
        T.r[1] = 0x1111;
        T.r[2] = 0x2222;
        ASSERT_TRUE(h.call(SET_1092).finished);
        EXPECT_EQ(pen(0x49), c.want) << int(c.level) << " " << c.timer << " " << c.points;
        // The colour is also expected in r0, but only on the path that compares thresholds; the
        // town's word and the skipped states promise nothing there.
        if (c.level && c.park_state < 6) {
            EXPECT_EQ(T.r[0], c.want);
        }
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[2], 0x2222);
        banks_as_before();
    }
}

// An empty mailbox has to return without calling anything. A filled one holds the address of the
// job, which is called directly.
TEST_F(PaletteJobs, MailboxRunsItsJobBeforeEmptying) {
    h.set_ram16(ram::palette_mailbox, 0);
    ASSERT_TRUE(h.call(RUN_JOB).finished);
    EXPECT_EQ(h.calls.size(), 0u);
    EXPECT_EQ(h.ram16(ram::palette_mailbox), 0);
    u16 seen = 0, return_address = 0;
    h.stand_in("F", 0xDA74, [&] {
        // Read while the job is running: the mailbox still holds the address, so it is emptied
        // only after the job returns.
        seen = t11rt::rw(ram::palette_mailbox);
        return_address = t11rt::rw(T.r[6]);
    });
    h.set_ram16(ram::palette_mailbox, 0xDA74);
    ASSERT_TRUE(h.call(RUN_JOB).finished);
    EXPECT_EQ(h.count(0xDA74), 1);
    EXPECT_EQ(seen, 0xDA74);
    // Eight bytes past the entry of the runner, which shows that the job was called from there and
    // returns into it to empty the mailbox.
    EXPECT_EQ(return_address, 0xDDF4);
    EXPECT_EQ(h.ram16(ram::palette_mailbox), 0);
    EXPECT_EQ(T.r[6], 0x0F00);
}

}  // namespace
