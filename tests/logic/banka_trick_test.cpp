// Tricks: the start at a ramp lip with its timing and number, the facing judgement, and tricks
// run phase by phase through the sequencer to an ordinary phase or to a failed ending.
#include "banka_support.h"

#include <gtest/gtest.h>

namespace {

using namespace banka;

constexpr u16 START_TRICK = 0x5264;
constexpr u16 TRICK_LANDING = 0x53A8;
constexpr u16 TRICK_FACING = 0x5388;
constexpr u16 TRICK_MOVES = 0x54CE;
constexpr u16 SEQUENCE = 0x7E00;  // frame sequences in the physics page

class Trick : public BankA {
protected:
    std::vector<u16> anims;  // arguments of skater_anim_a and skater_anim_b, in order

    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A5, 0x0C00);
        h.stand_in("A5", 0x5166);
        h.stand_in_args("F", 0xE5D2, [this](const logic::Args& a) {
            anims.push_back(t11rt::rw(a.sp + 2u));
            return u16(0xA000 | t11rt::rw(a.sp + 2u));
        });
        h.stand_in_args("F", 0xE648, [this](const logic::Args& a) {
            anims.push_back(t11rt::rw(a.sp + 2u));
            return u16(0xB000 | t11rt::rw(a.sp + 2u));
        });
        a5_16(0x525E, 2400);  // dividends of the speed classes
        a5_16(0x5260, 3000);
        a5_16(0x5262, 4800);
        for (int d = 0; d < 8; ++d) physics8(u16(0x7D12 + d), u8(d < 4 ? d : -1));
        for (int i = 0; i < 18; ++i) {
            physics8(u16(0x7D1A + i), u8(64 + i));
            physics8(u16(0x7D2C + i), 0);
            physics16(u16(0x7D3E + 2 * i), u16(SEQUENCE + 16 * i));
        }
        for (int i = 0; i < 36; ++i) {
            physics16(u16(0x7D62 + 2 * i), u16(0x6100 + 0x40 * i));
            physics16(u16(0x7DAA + 2 * i), u16(0x6900 + 0x40 * i));
        }
        // The phase offset tables hold the handlers' offsets.
        const u16 a[] = {0x00, 0x62, 0x7C, 0x88, 0xCE, 0xEC};
        for (int k = 0; k < 6; ++k) a5_16(u16(0x5814 + 2 * k), a[k]);
        const u16 b[] = {0x000, 0x00C, 0x032, 0x060, 0x068, 0x098, 0x09E, 0x0A0, 0x0AE,
                         0x0BA, 0x0C8, 0x116, 0x118, 0x12C, 0x132, 0x140, 0x148, 0x150};
        for (int k = 0; k < 18; ++k) a5_16(u16(0x5820 + 2 * k), b[k]);
        h.set_ram8(ram::terrain_code, 0x07);
        h.set_ram16(ram::course_positions + 2, 0xA800);
    }
    // Trick i: its first phase, exit and frame sequence.
    void trick(int i, u8 first_phase, std::vector<u8> sequence, u8 exit = 0) {
        physics8(u16(0x7D1A + i), first_phase);
        physics8(u16(0x7D2C + i), exit);
        h.image.window_bytes(PHYSICS, u16(SEQUENCE + 16 * i), sequence);
    }
    u8 phase() { return h.ram8(ram::skater_phase); }
};

TEST_F(Trick, StartTakesTimingAndNumberFromTheLaunch) {
    struct Case {
        s16 vz1;
        u8 direction, flags, terrain;
        s16 vz0;
        int trick, timing;
        u16 mark;
    };
    const Case cases[] = {
        {287, 2, 0, 0x07, 0, 2, 8, 0x1900},       // class 0: 2400 / 287 = 8
        {288, 2, 0, 0x07, 0, 5, 9, 0x1900},       // class 1: 3000 / 288 = 10, held at 9
        {384, 1, 0, 0x07, 0, 7, 9, 0x1900},       // class 2: 4800 / 384 = 12, held at 9
        {1000, 0, 0, 0x07, 0, 6, 5, 0x1900},      // 4800 / 1000 = 4, raised to 5
        {0, 3, 0, 0x07, 0, 3, 5, 0x1900},         // divide by 0
        {100, 2, 0, 0x0F, 0, 2 + 18, 9, 0x1800},  // a wall facing: 18 higher
        {100, 3, 0x80, 0x07, 415, 12, 9, 0x1900}, // flag bit 7 and a slow ground point: +9
        {100, 3, 0x80, 0x07, 416, 3, 9, 0x1900},
    };
    for (const Case& c : cases) {
        sounds.clear();
        h.set_ram16(ram::obj_vz + 2, u16(c.vz1));
        h.set_ram16(ram::obj_vz, u16(c.vz0));
        h.set_ram8(ram::skater_direction, c.direction);
        h.set_ram8(ram::skater_flags + 4, c.flags);
        h.set_ram8(ram::terrain_code, c.terrain);
        h.set_ram8(ram::obj_frame3 + 1, 7);
        h.set_ram16(ram::obj_vx, 40);
        h.set_ram16(ram::obj_vy, u16(-101));
        T.r[1] = 0x1234;
        T.r[2] = 0x5678;
        run(START_TRICK);
        const int base = c.trick >= 18 ? c.trick - 18 : c.trick;
        EXPECT_EQ(h.ram8(ram::obj_frame2 + 1), c.timing) << c.vz1;
        EXPECT_EQ(h.ram8(ram::obj_frame2 + 2), c.timing);
        EXPECT_EQ(h.ram8(ram::obj_frame + 1), 0x80 | c.timing);
        EXPECT_EQ(h.ram8(ram::obj_frame + 2), 0x80 | c.timing);
        EXPECT_EQ(h.ram8(ram::obj_frame3 + 1), 0);
        EXPECT_EQ(phase(), 64 + base) << c.vz1;
        EXPECT_EQ(h.ram8(ram::trick_next_phase), 65 + base);
        EXPECT_EQ(h.ram16(ram::trick_sequence), SEQUENCE + 16 * base);
        EXPECT_EQ(h.ram8(ram::trick_kind), c.trick);
        EXPECT_EQ(h.ram16(ram::trick_anim_next), 0x6100 + 0x40 * c.trick);
        EXPECT_EQ(h.ram16(ram::trick_anim_next + 2), 0x6900 + 0x40 * c.trick);
        EXPECT_EQ(h.ram16(ram::trick_height), c.mark);
        EXPECT_EQ(h.ram8(ram::trick_segment), 0);
        EXPECT_EQ(h.ram8(ram::skater_move_flags), 64);
        EXPECT_EQ(h.ram8(ram::skater_flags + 4), c.flags | (64 + base == 69 ? 0x40 : 0));
        EXPECT_EQ(sounds, std::vector<u8>{0x4C});
        EXPECT_EQ(T.r[1], 0x1234);
        EXPECT_EQ(T.r[2], 0x5678);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), PHYSICS);
        // Class 2 turns the ground point: vy halved, vx = -2 vy, fractions cleared.
        const bool redirect = c.vz1 >= 384;
        EXPECT_EQ(s16(h.ram16(ram::obj_vy)), redirect ? -51 : -101);
        EXPECT_EQ(s16(h.ram16(ram::obj_vx)), redirect ? 102 : 40);
        EXPECT_EQ(h.count(0x5166), redirect ? 1 : 0);
        h.calls.clear();
    }
}

TEST_F(Trick, LandingJudgesTheFacingOfTheFrame) {
    struct Case {
        u16 frame;
        u8 facing, terrain, exit, flags;
        bool ends;
        u8 exit_after;
    };
    const Case cases[] = {
        {3, 1, 7, 0, 0, false, 0},    {3, 5, 7, 0, 0, false, 0},    {3, 0, 7, 0, 0, true, 7},
        {3, 6, 7, 0, 0, true, 7},     {3, 14, 7, 0, 0, true, 7},    {0x83, 3, 7, 0, 0, false, 0},
        {3, 11, 0x17, 0, 0, false, 0}, {3, 3, 0x17, 0, 0, true, 7},  {15, 1, 7, 0, 0, false, 0},
        {3, 9, 7, 0, 4, false, 0},    {3, 9, 7, 4, 0, false, 4},    {3, 3, 0, 0, 0, true, 4},
        {3, 3, 0x03, 0, 0, true, 7},  {3, 3, 0x0F, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        h.set_ram8(ram::skater_facing, c.facing);
        h.set_ram8(ram::terrain_code, c.terrain);
        h.set_ram8(ram::trick_exit, c.exit);
        h.set_ram8(ram::skater_flags + 4, c.flags);
        h.set_ram8(ram::obj_frame + 1, 0x05);
        h.set_ram8(ram::obj_frame + 2, 0x06);
        h.set_ram16(ram::vertical_accel, 0);
        h.set_ram16(ram::trick_saved_vz, 0x0123);
        h.set_ram16(ram::obj_vz + 2, 0);
        T.r[3] = 0x3333;
        run_args(TRICK_LANDING, {c.frame});
        EXPECT_EQ(h.ram8(ram::trick_exit), c.exit_after) << c.frame << " " << int(c.facing);
        EXPECT_EQ(h.ram8(ram::obj_frame + 1), c.ends ? 0x86 : 0x05) << c.frame << " " << int(c.facing);
        EXPECT_EQ(h.ram8(ram::obj_frame + 2), c.ends ? 0x86 : 0x06);
        EXPECT_EQ(h.ram16(ram::vertical_accel), c.ends ? 12 : 0);
        EXPECT_EQ(h.ram16(ram::obj_vz + 2), c.ends ? 0x0123 : 0);
        EXPECT_EQ(T.r[3], 0x3333);
    }
    // A second ending leaves gravity and the body's speed alone.
    h.set_ram16(ram::vertical_accel, 12);
    h.set_ram16(ram::obj_vz + 2, 50);
    h.set_ram8(ram::terrain_code, 1);
    run_args(TRICK_LANDING, {3});
    EXPECT_EQ(h.ram16(ram::obj_vz + 2), 50);
}

TEST_F(Trick, FacingVariant) {
    for (int f = 0; f < 16; ++f) {
        h.set_ram8(ram::skater_facing, u8(f));
        run(TRICK_FACING);
        EXPECT_EQ(T.r[0], (f & 7) >= 4 ? 1 : 0) << f;
    }
}

// Trick 0 starts in phase 73 (pin to the wall), plays segment 1 at the height mark, is
// launched again by phase 74, plays segment 2 in phase 65 and fails on a facing mismatch.
TEST_F(Trick, PhaseByPhaseToAFailedEnding) {
    trick(0, 73, {0x03, 0x83, 0x04, 0x84});
    physics8(0x7C74 + 1, 100);     // shoes level 1: launch bonus 100, limit 400
    physics16(0x7C78 + 2, 400);
    h.set_ram8(ram::equipment + 3, 1);
    h.set_ram8(ram::skater_direction, 0);
    h.set_ram8(ram::skater_facing, 3);
    h.set_ram16(ram::obj_vz + 2, 200);
    run(START_TRICK);
    EXPECT_EQ(phase(), 73);
    EXPECT_EQ(h.ram8(ram::trick_next_phase), 74);
    h.set_ram16(ram::obj_height + 2, 0x1000);
    h.set_ram16(ram::obj_x + 2, 0x0200);
    h.set_ram16(ram::obj_y + 2, 0x0300);
    sounds.clear();

    // 73: flags |= 1, phase 64; the frame check passes (facing 3).
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 64);
    EXPECT_EQ(h.ram8(ram::skater_flags + 4), 0x01);
    // 64 waits below the mark.
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 64);
    EXPECT_EQ(h.ram8(ram::landing_flag), 0);
    // At the mark: segment 1 starts and commits 74; the body is pinned to the wall plane.
    h.set_ram16(ram::obj_height + 2, 0x1900);
    h.set_ram16(ram::obj_vz + 2, 250);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 74);
    EXPECT_EQ(h.ram8(ram::trick_next_phase), 0);
    EXPECT_EQ(h.ram8(ram::landing_flag), 1);
    EXPECT_EQ(h.ram16(ram::obj_anim + 2), 0x6100);
    EXPECT_EQ(h.ram16(ram::obj_anim + 4), 0x6900);
    EXPECT_EQ(h.ram16(ram::trick_anim_next), 0x6104);  // past the segment's end byte
    EXPECT_EQ(h.ram8(ram::trick_segment), 2);
    EXPECT_EQ(h.ram8(ram::obj_frame + 1), 0x09);  // released
    EXPECT_EQ(h.ram16(ram::trick_saved_vz), 250);
    EXPECT_EQ(h.ram16(ram::obj_vz + 2), 0);
    const u16 pinned = u16(0x2600 - (0x0100 + 0x0300) + 0x1900 - 256);
    EXPECT_EQ(h.ram16(ram::obj_height + 2), pinned);
    EXPECT_EQ(h.ram16(ram::obj_height + 6), pinned);
    EXPECT_EQ(h.ram16(ram::vertical_accel), 0);
    // 74 waits for frame 1, then launches: 100 + 250 lowered to 400? no: 350.
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 74);
    h.set_ram8(ram::obj_frame3 + 2, 1);
    h.set_ram8(ram::obj_frame3 + 1, 1);  // slot 1 advanced onto the end byte: hold
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 65);
    EXPECT_EQ(h.ram16(ram::obj_vz + 2), 350);
    EXPECT_EQ(h.ram16(ram::vertical_accel), 12);
    EXPECT_EQ(h.ram8(ram::obj_frame + 1), 0x89);
    EXPECT_EQ(h.ram8(ram::obj_frame3 + 1), 0);
    // 65 above the mark: flag bit 6 only; at or below it, phase 69 and segment 2.
    h.set_ram16(ram::obj_height + 2, 0x1901);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 65);
    EXPECT_EQ(h.ram8(ram::skater_flags + 4), 0x41);
    h.set_ram16(ram::obj_height + 2, 0x1900);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 69);
    EXPECT_EQ(h.ram8(ram::obj_frame3 + 2), 2);
    EXPECT_EQ(h.ram8(ram::landing_flag), 2);
    EXPECT_TRUE(anims.empty());
    // The board turned away: the trick ends with exit 7 and the body takes the wall animation.
    h.set_ram8(ram::skater_facing, 8);
    h.set_ram16(ram::course_positions + 2, 0x5BFF);
    run(TRICK_MOVES);
    EXPECT_EQ(h.ram8(ram::trick_exit), 7);
    EXPECT_EQ(anims, (std::vector<u16>{7 + 16, 7 + 16}));
    EXPECT_EQ(h.ram16(ram::obj_anim + 2), 0xA000 | 23);
    EXPECT_EQ(h.ram16(ram::obj_anim + 4), 0xB000 | 23);
    EXPECT_EQ(phase(), 69);
    EXPECT_TRUE(sounds.empty());
}

// Trick 1 starts in phase 68: it times out into a segment, waits in 67 for frame 4, is
// re-launched by 69 and commits the ordinary phase 4.
TEST_F(Trick, PhaseByPhaseToTheOrdinaryPhase) {
    trick(1, 68, {0x03, 0x03, 0x03, 0x03, 0x83, 0x03, 0x83});
    h.set_ram8(ram::skater_direction, 1);
    h.set_ram8(ram::skater_facing, 3);
    h.set_ram16(ram::obj_vz + 2, 100);
    run(START_TRICK);
    EXPECT_EQ(phase(), 68);
    h.set_ram16(ram::obj_info + 2, 2);
    sounds.clear();
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 68);
    EXPECT_EQ(h.ram16(ram::obj_info + 2), 1);
    run(TRICK_MOVES);  // timed out: segment 1, then phase 67 waiting for frame 4
    EXPECT_EQ(phase(), 67);
    EXPECT_EQ(h.ram8(ram::trick_next_phase), 4);
    EXPECT_EQ(h.ram8(ram::trick_segment), 5);
    h.set_ram16(ram::trick_saved_vz, 77);
    h.set_ram16(ram::obj_vz + 2, 5);
    h.set_ram8(ram::obj_frame3 + 2, 3);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 67);
    h.set_ram8(ram::obj_frame3 + 2, 4);
    run(TRICK_MOVES);  // next phase 4: the speeds stay, gravity back, no sound
    EXPECT_EQ(phase(), 69);
    EXPECT_EQ(h.ram16(ram::obj_vz + 2), 5);
    EXPECT_EQ(h.ram16(ram::vertical_accel), 12);
    EXPECT_TRUE(sounds.empty());
    // 69 needs flag bit 3, vz1 >= 320 and height >= 0x2400.
    h.set_ram8(ram::skater_flags + 4, 0x08);
    h.set_ram16(ram::obj_vz + 2, 320);
    h.set_ram16(ram::obj_height + 2, 0x23FF);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 69);
    h.set_ram16(ram::obj_height + 2, 0x2400);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 4);
    EXPECT_EQ(h.ram8(ram::trick_kind), 18);
    EXPECT_EQ(h.ram8(ram::skater_flags + 4), 0);
    EXPECT_EQ(h.ram8(ram::trick_segment), 7);
    EXPECT_EQ(h.ram8(ram::landing_flag), 2);
}

// On a wall code other than exactly 7 phase 64 pins the body with K = 0xE000; the launch of
// phase 74 is held to the shoes' limit (100 + 350 to 400).
TEST_F(Trick, PinOffTheExactWallCodeAndTheLaunchLimit) {
    trick(0, 73, {0x03, 0x83, 0x04, 0x84});
    physics8(0x7C74 + 1, 100);
    physics16(0x7C78 + 2, 400);
    h.set_ram8(ram::equipment + 3, 1);
    h.set_ram8(ram::skater_direction, 0);
    h.set_ram8(ram::skater_facing, 3);
    h.set_ram16(ram::obj_vz + 2, 200);
    run(START_TRICK);  // on code 0x07: the mark 0x1900
    h.set_ram8(ram::terrain_code, 0x0F);
    h.set_ram16(ram::obj_height + 2, 0x1000);
    h.set_ram16(ram::obj_x + 2, 0x0200);
    h.set_ram16(ram::obj_y + 2, 0x0300);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 64);
    h.set_ram16(ram::obj_height + 2, 0x1900);
    h.set_ram16(ram::obj_vz + 2, 350);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 74);
    EXPECT_EQ(h.ram16(ram::obj_height + 2), u16(0xE000 - (0x0100 + 0x0300) + 0x1900 - 256));
    h.set_ram8(ram::obj_frame3 + 2, 1);
    h.set_ram8(ram::obj_frame3 + 1, 1);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 65);
    EXPECT_EQ(h.ram16(ram::obj_vz + 2), 400);
}

// The frame check ends the trick while phase 64 waits: at the mark its segment starts, the new
// segment's first frame is judged again (exit pending, so no landing count) and the phase goes to
// 69 instead of pinning the body.
TEST_F(Trick, SixtyFourAfterTheBoardTurnedAway) {
    trick(0, 73, {0x03, 0x83, 0x04, 0x84});
    h.set_ram8(ram::skater_direction, 0);
    h.set_ram8(ram::skater_facing, 3);
    h.set_ram16(ram::obj_vz + 2, 200);
    run(START_TRICK);
    h.set_ram16(ram::obj_height + 2, 0x1000);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 64);
    h.set_ram8(ram::skater_facing, 8);
    h.set_ram16(ram::obj_height + 2, 0x1900);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 69);
    EXPECT_EQ(h.ram8(ram::trick_exit), 7);
    EXPECT_EQ(h.ram8(ram::landing_flag), 0);
    EXPECT_EQ(h.ram16(ram::obj_height + 2), 0x1900);  // not pinned to the wall plane
    EXPECT_EQ(h.ram8(ram::trick_segment), 2);
}

// The handlers of the phases that only move on, one call each.
TEST_F(Trick, PhaseTable) {
    struct Case {
        u8 phase, next_before;
        u8 phase_after, next_after, flags_after, exit_after;
        s16 vz1_after, accel_after;
        u16 mark_after;
    };
    const Case cases[] = {
        {70, 0, 64, 0, 0x05, 0, 10, 3, 0x1000},   {73, 0, 64, 0, 0x01, 0, 10, 3, 0x1000},
        {75, 0, 66, 0, 0, 0, 10, 3, 0x1000},      {76, 0, 65, 0, 0, 0, 10, 3, 0x1000},
        {77, 0, 64, 0, 0x01, 0, 10, 3, 0x1100},   {79, 0, 64, 0, 0x05, 0, 10, 3, 0x1200},
        {81, 0, 64, 0, 0, 0, 10, 3, 0x1000},      {82, 0, 65, 83, 0, 4, 10, 3, 0x1000},
        {83, 0, 69, 0, 0, 0, 10, 3, 0x1000},      {84, 0, 66, 0, 0, 0, 10, 9, 0x1000},
        {85, 0, 65, 86, 0, 0, 10, 3, 0x1000},     {86, 0, 69, 0, 0, 0, 106, 3, 0x1000},
        {87, 9, 69, 0, 0, 0, 10, 3, 0x1000},      {66, 0, 66, 0, 0, 0, 10, 3, 0x1000},
        {90, 5, 90, 5, 0, 0, 10, 3, 0x1000},
        {0xC5, 5, 0xC5, 5, 0, 0, 10, 3, 0x1000},  // bit 6 set but negative: below 64, no handler
    };
    for (const Case& c : cases) {
        h.set_ram16(ram::trick_sequence, 0);
        h.set_ram8(ram::skater_phase, c.phase);
        h.set_ram8(ram::trick_next_phase, c.next_before);
        h.set_ram8(ram::skater_flags + 4, 0);
        h.set_ram8(ram::trick_exit, 0);
        h.set_ram16(ram::obj_vz + 2, 10);
        h.set_ram16(ram::vertical_accel, 3);
        h.set_ram16(ram::trick_height, 0x1000);
        h.set_ram16(ram::course_positions + 2, 0xA800);
        anims.clear();
        run(TRICK_MOVES);
        EXPECT_EQ(phase(), c.phase_after) << int(c.phase);
        EXPECT_EQ(h.ram8(ram::trick_next_phase), c.next_after) << int(c.phase);
        EXPECT_EQ(h.ram8(ram::skater_flags + 4), c.flags_after) << int(c.phase);
        EXPECT_EQ(h.ram8(ram::trick_exit), c.exit_after) << int(c.phase);
        EXPECT_EQ(s16(h.ram16(ram::obj_vz + 2)), c.vz1_after) << int(c.phase);
        EXPECT_EQ(s16(h.ram16(ram::vertical_accel)), c.accel_after) << int(c.phase);
        EXPECT_EQ(h.ram16(ram::trick_height), c.mark_after) << int(c.phase);
        EXPECT_EQ(anims.size(), c.exit_after ? 2u : 0u) << int(c.phase);
    }
    // 87 on a wall facing 2 arms the re-launch.
    h.set_ram8(ram::skater_phase, 87);
    h.set_ram8(ram::skater_facing, 2);
    h.set_ram8(ram::terrain_code, 7);
    h.set_ram8(ram::skater_flags + 4, 0);
    run(TRICK_MOVES);
    EXPECT_EQ(h.ram8(ram::skater_flags + 4), 0x0C);
}

TEST_F(Trick, TimingPhasesAndTheVariantMove) {
    // 71 at frame 5 quadruples the timing (0x85 becomes 0x14: the hold is lost); 72 divides.
    h.set_ram8(ram::skater_phase, 71);
    h.set_ram8(ram::obj_frame3 + 2, 5);
    h.set_ram8(ram::obj_frame + 1, 0x85);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 72);
    for (u16 a : {u16(ram::obj_frame + 1), u16(ram::obj_frame + 2), u16(ram::obj_frame2 + 1),
                  u16(ram::obj_frame2 + 2)})
        EXPECT_EQ(h.ram8(a), 0x14);
    run(TRICK_MOVES);  // 72 waits while the frame is 5
    EXPECT_EQ(phase(), 72);
    h.set_ram8(ram::obj_frame3 + 2, 6);
    h.set_ram8(ram::obj_frame + 1, 22);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 67);
    EXPECT_EQ(h.ram8(ram::trick_next_phase), 9);
    EXPECT_EQ(h.ram8(ram::obj_frame2 + 2), 5);
    // 80: the variant five frames on for facings 4-7, the countdown, ground speed x 1.5.
    for (u8 facing : {u8(2), u8(5)}) {
        h.set_ram8(ram::skater_phase, 80);
        h.set_ram8(ram::skater_facing, facing);
        h.set_ram8(ram::skater_flags + 4, 0x07);
        h.set_ram16(ram::obj_anim + 2, 0x6100);
        h.set_ram16(ram::trick_sequence, 0);
        h.set_ram16(ram::obj_vx, u16(-101));
        h.set_ram16(ram::obj_vy, 64);
        run(TRICK_MOVES);
        const bool variant = facing == 5;
        EXPECT_EQ(phase(), 68);
        EXPECT_EQ(h.ram16(ram::obj_info + 2), 40);
        EXPECT_EQ(h.ram8(ram::skater_flags + 4), 0x03);
        EXPECT_EQ(h.ram16(ram::obj_anim + 2), variant ? 0x610A : 0x6100);
        EXPECT_EQ(h.ram16(ram::trick_sequence), variant ? 5 : 0);
        EXPECT_EQ(s16(h.ram16(ram::obj_vx)), -101 - 51);
        EXPECT_EQ(h.ram16(ram::obj_vy), 96);
    }
    // 78 then 67 at frame 5: both body speeds -0 and sound 0x59.
    h.set_ram16(ram::trick_sequence, 0);
    h.set_ram8(ram::skater_phase, 78);
    h.set_ram16(ram::trick_saved_vz, 40);
    h.set_ram16(ram::obj_vz + 2, 7);
    h.set_ram16(ram::obj_vz + 4, 7);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 67);
    h.set_ram8(ram::obj_frame3 + 2, 5);
    run(TRICK_MOVES);
    EXPECT_EQ(phase(), 69);
    EXPECT_EQ(h.ram16(ram::obj_vz + 2), 0);
    EXPECT_EQ(h.ram16(ram::obj_vz + 4), 0);
    EXPECT_EQ(sounds, std::vector<u8>{0x59});
}

}  // namespace
