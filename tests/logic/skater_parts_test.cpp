// The skater's parts and snapshots: copies between his four objects, the phase reset, the
// rescue trail filler, the take-off snapshot, and the two lookups in the physics page's
// direction tables.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

// Bank words for select_banks. A routine at a window address such as 0x5166 or 0x7A9E runs only
// while its page is mapped; those at 0x9E52 and above are called without choosing a page for their
// code.
constexpr u16 PHYSICS = 0x2C00, PAGE_A5 = 0x1800, PAGE_B3 = 0x3C00;

// Tests fill the RAM around a routine's targets with random bytes, call it by address, and check
// both what it wrote and what it had to leave alone. The generator has a fixed seed, so a failure
// repeats with the same values.
class SkaterParts : public testing::Test {
protected:
    LogicHarness h;
    std::mt19937 rng{17};

    void SetUp() override { T.r[6] = 0x017E; }
    // Fills bytes from `from` up to but not including `to`. Random contents keep a leftover zero
    // from passing for a write.
    void scramble(u16 from, u16 to) {
        for (u16 a = from; a < to; ++a) h.set_ram8(a, u8(rng()));
    }
    testsupport::MainRun call(u16 pc) {
        T.r[1] = 0x1357;
        // Read after any push_args, so the check means that the routine leaves its arguments on
        // the stack. Setting R6 back afterwards drops them for the next call. R1 is loaded here,
        // and the tests that care compare it themselves.
        const u16 sp = T.r[6];
        auto run = h.call(pc);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(T.r[6], sp);
        T.r[6] = 0x017E;
        return run;
    }
};

TEST_F(SkaterParts, VelocityCopies) {
    h.select_banks(PAGE_A5, 0x0400);
    for (u8 state : {u8(0), u8(5)}) {
        SCOPED_TRACE(int(state));
        scramble(ram::obj_vx, ram::obj_vx + 8);
        scramble(ram::obj_vy, ram::obj_vy + 8);
        scramble(ram::obj_vz, ram::obj_vz + 8);
        scramble(ram::obj_frac_vx, ram::obj_frac_vx + 12);
        h.set_ram8(ram::skater_state, state);
        // The vertical speed has its own source: object 0 in state 5, object 1 in the other state
        // tried here. It is read before the call, since in state 5 the copy overwrites object 1.
        const u16 vz1 = state == 5 ? h.ram16(ram::obj_vz) : h.ram16(ram::obj_vz + 2);
        const u8 fz1 = state == 5 ? h.ram8(ram::obj_frac_vz) : h.ram8(ram::obj_frac_vz + 1);
        // Object 4 lies just past the skater's four, so a copy that runs one entry too far would
        // change it.
        const u16 vz_next = h.ram16(ram::obj_vz + 8);
        call(0x5166);
        for (int s = 1; s < 4; ++s) {
            SCOPED_TRACE(s);
            EXPECT_EQ(h.ram16(ram::obj_vx.at(s)), h.ram16(ram::obj_vx));
            EXPECT_EQ(h.ram16(ram::obj_vy.at(s)), h.ram16(ram::obj_vy));
            EXPECT_EQ(h.ram8(ram::obj_frac_vx.at(s)), h.ram8(ram::obj_frac_vx));
            EXPECT_EQ(h.ram8(ram::obj_frac_vy.at(s)), h.ram8(ram::obj_frac_vy));
            EXPECT_EQ(h.ram16(ram::obj_vz.at(s)), vz1);
            EXPECT_EQ(h.ram8(ram::obj_frac_vz.at(s)), fz1);
        }
        EXPECT_EQ(h.ram16(ram::obj_vz + 8), vz_next);
        EXPECT_EQ(T.r[0], 2);
        EXPECT_EQ(T.r[1], 0x1357);
    }
}

TEST_F(SkaterParts, PositionCopies) {
    h.select_banks(PAGE_A5, 0x0400);
    // Ten bytes are five entries, which gives object 4 a random value for the check that it
    // survives.
    scramble(ram::obj_height, ram::obj_height + 10);
    scramble(ram::obj_x, ram::obj_x + 10);
    scramble(ram::obj_y, ram::obj_y + 10);
    scramble(ram::obj_frac_x, ram::obj_frac_x + 12);
    const u16 x4 = h.ram16(ram::obj_x.at(4)), y4 = h.ram16(ram::obj_y.at(4));
    call(0x51BA);
    for (int s = 1; s < 4; ++s) {
        SCOPED_TRACE(s);
        // Height comes from object 0 here with no exception for the state. Whole parts are words,
        // two bytes apart; the fractions below are single bytes.
        for (u16 a : {u16(ram::obj_x), u16(ram::obj_y), u16(ram::obj_height)})
            EXPECT_EQ(h.ram16(u16(a + 2 * s)), h.ram16(a));
        for (u16 a : {u16(ram::obj_frac_x), u16(ram::obj_frac_y), u16(ram::obj_frac_height)})
            EXPECT_EQ(h.ram8(u16(a + s)), h.ram8(a));
    }
    EXPECT_EQ(h.ram16(ram::obj_x.at(4)), x4);
    EXPECT_EQ(h.ram16(ram::obj_y.at(4)), y4);
    EXPECT_EQ(T.r[1], 0x1357);
}

// The short state routines, each with its cycle total.
TEST_F(SkaterParts, StateResetsAndScreenX) {
    scramble(0x01E0, 0x0340);
    scramble(ram::obj_dy - 2, ram::obj_screen_x + 4);
    scramble(0x0770, 0x07A0);
    // The words on either side of the 32 entries, to catch a clear that starts early or runs on.
    const u16 before_dy = h.ram16(ram::obj_dy - 2), after_dy = h.ram16(ram::obj_screen_x);
    auto run = call(0xBA5E);
    for (int s = 0; s < 32; ++s) EXPECT_EQ(h.ram16(ram::obj_dy.at(s)), 0) << s;
    EXPECT_EQ(h.ram16(ram::obj_dy - 2), before_dy);
    EXPECT_EQ(h.ram16(ram::obj_screen_x), after_dy);
    // The byte index counts down by two and stops once it has passed zero, at -2.
    EXPECT_EQ(T.r[0], 0xFFFE);
    // 18 cycles to start, 60 for each of the 32 entries and 21 to return make 1959. An exact total
    // also catches a change in the instructions that leaves the result the same.
    EXPECT_EQ(run.cycles, 18 + 32 * (30 + 18 + 12) + 21);

    // Neighbours of bytes the reset writes; a word write in place of a byte write would change
    // them.
    const u8 frame3 = h.ram8(0x0773), flags1 = h.ram8(ram::skater_flags + 1);
    run = call(0xE238);
    EXPECT_EQ(h.ram8(ram::skater_phase), 0);
    EXPECT_EQ(h.ram8(ram::skater_move_flags), 0);
    EXPECT_EQ(h.ram8(ram::skater_flags), 1);
    for (u16 a : {0x0771, 0x0791, 0x0772}) EXPECT_EQ(h.ram8(a), 0) << a;
    EXPECT_EQ(h.ram8(0x0773), frame3);
    EXPECT_EQ(h.ram8(ram::skater_flags + 1), flags1);
    // Five byte clears at 27 cycles, one store of the value 1 at 33, and the return.
    EXPECT_EQ(run.cycles, 5 * 27 + 33 + 21);

    h.set_ram16(ram::obj_x.at(1), 0x1000);
    h.set_ram16(ram::scroll_x, 0x2345);
    run = call(0xE6F0);
    // The difference wraps at 16 bits: 0x1000 - 0x2345 is stored as 0xECBB.
    EXPECT_EQ(h.ram16(ram::obj_screen_x.at(1)), u16(0x1000 - 0x2345));
    EXPECT_EQ(run.cycles, 39 + 39 + 21);

    h.select_banks(0x3800, PAGE_B3);
    h.set_ram16(ram::frame_count, 0xBEEF);
    call(0x7AD2);
    EXPECT_EQ(h.ram16(ram::saved_frame), 0xBEEF);
}

TEST_F(SkaterParts, FillSlots) {
    scramble(0x0ED0, 0x0F14);
    const u16 x0 = h.ram16(0x0ED8);  // entry 0 of x (the arrays overlap: y's entry 0 is x's entry 8)
    const u8 after = h.ram8(0x0F12);
    // The last argument has a high byte of 0xFF to show that only its low byte, 0x78, reaches the
    // terrain slots.
    h.push_args({0x1234, 0x5678, 0x9ABC, 0xFF78});
    call(0xE1FA);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(h.ram16(ram::trail_x.at(i)), 0x1234);
        EXPECT_EQ(h.ram16(ram::trail_y.at(i)), 0x5678);
        EXPECT_EQ(h.ram16(ram::trail_height.at(i)), 0x9ABC);
        EXPECT_EQ(h.ram8(ram::trail_terrain.at(i)), 0x78);
    }
    EXPECT_EQ(h.ram16(0x0ED8), x0);
    // With x0 above, this guards the bytes just outside the filled slots.
    EXPECT_EQ(h.ram8(0x0F12), after);
    EXPECT_EQ(T.r[1], 0x1357);
}

TEST_F(SkaterParts, TakeOffSnapshot) {
    h.select_banks(0x3800, PAGE_B3);
    struct Case {
        u8 level, air;
        bool keeps_flag;
    };
    // The landing flag survives only when the level is 4 and the air byte is set; the two middle
    // cases each break one of those conditions.
    const Case CASES[] = {{4, 1, true}, {4, 0, false}, {3, 1, false}, {0, 0, false}};
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << int(c.level) << " " << int(c.air));
        scramble(0x0FA8, 0x0FB4);
        h.set_ram16(ram::obj_height.at(1), 0x0480);
        h.set_ram16(ram::skater_speed, 0xFD00);
        h.set_ram16(ram::frame_count, 0x4321);
        h.set_ram8(ram::skater_direction, 0x8B);
        h.set_ram8(ram::level, c.level);
        h.set_ram8(ram::skater_air, c.air);
        h.set_ram8(ram::landing_flag, 0x55);
        const u16 saved = h.ram16(ram::saved_frame);
        call(0x7A9E);
        EXPECT_EQ(h.ram16(0x0FA8), 0x0480);
        EXPECT_EQ(h.ram16(0x0FAA), 0xFD00);
        EXPECT_EQ(h.ram16(0x0FAC), 0x4321);
        // The direction byte is widened with zeros: 0x8B has its top bit set and must not become
        // 0xFF8B.
        EXPECT_EQ(h.ram16(0x0FAE), 0x008B);
        EXPECT_EQ(h.ram16(0x0FB2), 0);
        // The frame count goes to 0x0FAC in this snapshot; saved_frame belongs to the routine at
        // 0x7AD2 and stays as it was.
        EXPECT_EQ(h.ram16(ram::saved_frame), saved);
        EXPECT_EQ(h.ram8(ram::landing_flag), c.keeps_flag ? 0x55 : 0);
    }
}

// Every (first direction, rolling direction) pair against the bitmap on a random page.
TEST_F(SkaterParts, DirectionBit) {
    u8 bitmap[32];
    for (u8& b : bitmap) b = u8(rng());
    for (int i = 0; i < 32; ++i) h.image.window8(PHYSICS, u16(0x7988 + i), bitmap[i]);
    const u8 masks[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    for (int i = 0; i < 8; ++i) h.image.fixed8(u16(0xFC74 + i), masks[i]);
    h.select_banks(0x0800, PHYSICS);
    for (int a = 0; a < 16; ++a) {
        for (int d = 0; d < 16; ++d) {
            h.set_ram8(ram::skater_direction, u8(d));
            h.push_args({u16(a)});
            T.r[2] = 0x2468;
            call(0xA2BE);
            // 256 pairs fill the 32 bytes, one bit each. Direction 3 with rolling direction 5 is
            // bit 53: byte 6, mask 0x20.
            const int n = 16 * a + d;
            const bool set = bitmap[n >> 3] & masks[n & 7];
            EXPECT_EQ(T.r[0] != 0, set) << a << " " << d;
            // R0 holds the masked bit itself, not 0 or 1, so callers can only test it against
            // zero.
            EXPECT_EQ(T.r[0], bitmap[n >> 3] & masks[n & 7]) << a << " " << d;
            EXPECT_EQ(T.r[1], 0x1357);
            EXPECT_EQ(T.r[2], 0x2468);
        }
    }
}

TEST_F(SkaterParts, WallTableValue) {
    // The factor 3 is odd, so all 128 cells differ and a wrong index gives a wrong value.
    for (int i = 0; i < 128; ++i) h.image.window8(PHYSICS, u16(0x7908 + i), u8(i * 3 + 0x80));
    struct Case {
        u16 code;
        u8 direction;
        s16 speed;
        int cell;  // byte of the table read
    };
    // The cell is 16 * row + column. The row is bits 3 to 5 of the code, and the column is the
    // direction, turned round by XOR 8 when the speed is negative; a speed of 0 counts as forward.
    // In the first case 0x0F gives row 1 and 2 XOR 8 is 10, so cell 26.
    const Case CASES[] = {
        {0x0F, 2, -1, 26},     // row 1, column 2 XOR 8
        {0x0F, 2, 0, 18},      // row 1, column 2
        {0x3F, 15, 100, 127},  // row 7, last column
        {0xC7, 9, -5, 1},      // bits 6 and 7 and 0-2 of the code ignored; 9 reversed is 1
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.cell);
        // The physics page is left unmapped on purpose: the lookup has to select it and then
        // restore both the bank and its copy in RAM.
        h.select_banks(0x0800, 0x0C00);
        h.set_ram8(ram::skater_direction, c.direction);
        h.set_ram16(ram::skater_speed, u16(c.speed));
        h.push_args({c.code});
        call(0x9E52);
        // Table bytes are signed and widened to a word: cell 26 holds 0xCE, so R0 must be 0xFFCE.
        EXPECT_EQ(T.r[0], u16(s16(s8(u8(c.cell * 3 + 0x80)))));
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0C00);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x0C00));
        EXPECT_EQ(T.r[1], 0x1357);
    }
}

}  // namespace
