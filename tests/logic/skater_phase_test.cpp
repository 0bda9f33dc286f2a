// The skater's animation phase: the board's and figure's frame choice by facing and terrain,
// and the phase machine: kick, push-off, crouch and jump starts, each phase handler of the
// phase table, the animation words of the four objects, the helmet, and a sweep.
#include "logic/ram_map.h"
#include "support/logic_harness.h"
#include "support/main_image.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

// Drives the routine at PHASE, and the frame choosers at ANIM_A and ANIM_B, through the logic
// harness and checks what they leave in RAM and registers. put_frame_tables fills the tables with
// recognisable addresses, so an expected frame reads as a row plus offsets. SkaterAnim calls the
// choosers directly with one word on the stack, while SkaterPhase puts recorders in place of
// routines that PHASE calls and advances it with run(). RAM carries over from one call to the next
// inside a test, so the loops first put back bytes that an earlier case may have changed.
constexpr u16 PHASE = 0xE254, ANIM_A = 0xE5D2, ANIM_B = 0xE648;
// Bank words for the two type banks. The tables are written through them, and TYPE_B is also what
// bank_b_copy must hold after a kick or a take-off.
constexpr u16 TYPE_A = 0x0000, TYPE_B = 0x0400;

// The frame tables of the type banks: a table's word k holds its address + 0x100 + 2k, so every
// word names where it came from.
void put_frame_tables(testsupport::MainImage& image) {
    // Row k starts at 0x5000 + the table's low byte + 0x40 * k: row 3 is 0x510C for table 0x4C4C
    // and 0x50E0 for 0x4020. The low byte tells in a failed comparison which table was read.
    for (u16 base : {0x4C4C, 0x4020}) {
        std::vector<u16> rows;
        for (int k = 0; k < 8; ++k) rows.push_back(static_cast<u16>(0x5000 + base % 0x100 + 0x40 * k));
        image.window_words(TYPE_A, base, rows);
    }
    // One list per facing, 0x10 bytes apart, which leaves room for eight step words. Facing 3
    // gives 0x5874 from 0x4F44, 0x58F8 from 0x43C8 and 0x5860 from 0x4330.
    for (u16 base : {0x4F44, 0x43C8, 0x4330}) {
        std::vector<u16> lists;
        for (int k = 0; k < 16; ++k) lists.push_back(static_cast<u16>(0x5800 + base % 0x100 + 0x10 * k));
        image.window_words(TYPE_A, base, lists);
    }
    // Eight shapes only, so the facing is masked: facing 11 reads entry 3 at 0x70F6 and gets
    // 0x7103.
    for (int k = 0; k < 8; ++k) image.window16(TYPE_B, static_cast<u16>(0x70F0 + 2 * k), static_cast<u16>(0x7100 + k));
    // Column offsets by the low three bits of the terrain word, the board's in steps of 2 and the
    // figure's below in steps of 1. Word 0x1B has low bits 3, which adds 6 for the board and 3 for
    // the figure.
    image.fixed(0xFE2D, {0, 2, 4, 6, 8, 10, 12, 14});
    image.fixed(0xFE35, {0, 1, 2, 3, 4, 5, 6, 7});
}

struct SkaterAnim : testing::Test {
    LogicHarness h;
    // Built from h.rom, so it has to be declared after h: members are constructed in the order of
    // declaration.
    testsupport::MainImage image{h.rom};
    void SetUp() override { put_frame_tables(image); }

    // Passes word on the stack and returns R0, the frame address. R1 to R5 get different values
    // beforehand, so a lost or swapped register shows up. The bank copies in RAM and the board's
    // own banks are compared separately, since one could be restored without the other.
    u16 anim(u16 pc, u16 word) {
        for (int r = 1; r <= 5; ++r) T.r[r] = static_cast<u16>(0x1110 * r);
        h.select_banks(0x1800, 0x3C00);
        // R6 is the stack pointer, so it must be set before push_args stores the word there.
        T.r[6] = 0x0F00;
        h.push_args({word});
        EXPECT_TRUE(h.call(pc).finished);
        for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], static_cast<u16>(0x1110 * r)) << r;
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1800);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x3C00);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x1800));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x3C00));
        return T.r[0];
    }
};

// The speed compare is signed with its limit at 0x500, so 0x4FF and -0x600 both stay on the slope
// row. The fast lists go by terrain_code and not by the word: word 0x13 with terrain_code 2 takes
// 0x43E8, while word 0x12 with terrain_code 3 stays on row 2.
TEST_F(SkaterAnim, BoardAndFigureFramesByFacingAndTerrain) {
    struct Case {
        u16 pc, word;
        u8 facing, terrain;  // terrain_code in RAM
        s16 speed;
        u16 expected;
    };
    // The row comes from the bits above the low three, so words 0x1B and 0x19 share row 3 and
    // differ in the column. For the board, 0x1B at facing 13 gives 0x510C + 6 + 2 * 5 = 0x511C.
    const u16 board_row3 = 0x5000 + 0x4C + 0xC0, figure_row3 = 0x5000 + 0x20 + 0xC0;
    const std::vector<Case> cases = {
        {ANIM_A, 0x0000, 13, 0, 0, 0x4F64 + 26},                       // flat: all 16 facings
        {ANIM_A, 0x001B, 13, 0, 0, board_row3 + 6 + 2 * 5},            // slope: facing & 7
        {ANIM_A, 0x0019, 5, 0, 0, board_row3 + 2 + 2 * 5},
        {ANIM_B, 0x0000, 13, 2, 0x600, 0x4000 + 26},                   // flat
        {ANIM_B, 0x001B, 13, 0, 0, figure_row3 + 3 + 26},              // slope: all 16
        {ANIM_B, 0x0002, 4, 2, 0x500, 0x43E8 + 8},                     // fast on 2
        {ANIM_B, 0x0002, 4, 2, 0x4FF, 0x5020 + 2 + 8},                 // not quite fast
        {ANIM_B, 0x000A, 4, 10, 0x7FFF, 0x4408 + 8},                   // fast on 10
        {ANIM_B, 0x000A, 4, 10, -0x600, 0x5020 + 0x40 + 2 + 8},        // backwards: never
        {ANIM_B, 0x0013, 4, 2, 0x500, 0x43E8 + 8},                     // by terrain_code itself
        {ANIM_B, 0x0012, 4, 3, 0x500, 0x5020 + 0x80 + 2 + 8},
    };
    for (const Case& c : cases) {
        h.set_ram8(ram::skater_facing, c.facing);
        h.set_ram8(ram::terrain_code, c.terrain);
        h.set_ram16(ram::skater_speed, static_cast<u16>(c.speed));
        EXPECT_EQ(anim(c.pc, c.word), c.expected) << std::hex << c.pc << " " << c.word << " " << c.speed;
    }
}

// The phase handlers, by their offsets from F:E448, and the phases of the test's table.
constexpr u16 H_RIDE = 0x00, H_PUSH2 = 0x54, H_PUSH3 = 0x5E, H_CROUCH = 0x66, H_RISE = 0x86,
              H_FALL = 0x92, H_LAND = 0xA2, H_LANDED = 0xC4, H_SIX = 0xD2, H_OTHER = 0x200;
// Indexed by phase, 0 to 11. Phases 5 and 6 share the rising handler; 3 and 11 get H_OTHER, and
// the case for phase 3 expects phase and move to stay as they were.
const u16 PHASE_TABLE[12] = {H_RIDE, H_PUSH2, H_PUSH3, H_OTHER, H_CROUCH, H_RISE,
                             H_RISE, H_FALL, H_LAND, H_LANDED, H_SIX, H_OTHER};

struct SkaterPhase : testing::Test {
    LogicHarness h;
    testsupport::MainImage image{h.rom};
    std::vector<u16> called, sounds;
    u16 bank_a_at_trick = 0, banks_at_bonus[2] = {};

    void SetUp() override {
        put_frame_tables(image);
        std::vector<u8> table;
        // Words are stored low byte first.
        for (u16 w : PHASE_TABLE) table.insert(table.end(), {u8(w), u8(w >> 8)});
        image.fixed(0xFE54, table);
        // Entry 2 has its top bit set, so the kick test can see that the byte reaches both frame
        // counters unchanged.
        image.fixed(0xFE3E, {3, 5, 0xFE});
        // Lift by shoe number. The skater below wears shoes 2, so a take-off adds 0x30 to the
        // board's vz.
        image.window(0x2C00, 0x7C70, {0x10, 0x20, 0x30, 0x80});
        h.stand_in("F", 0x9236, [this] { called.push_back(0x9236); });
        h.stand_in_args("F", 0x9FB4, [this](const logic::Args&) { called.push_back(0x9FB4); return u16(0); });
        h.stand_in_args("F", 0x8E78, [this](const logic::Args& a) {
            // On entry the word at sp is the return address, so the first argument, the sound
            // number, is at sp + 2.
            sounds.push_back(t11rt::rw(static_cast<u16>(a.sp + 2)));
            return u16(0);
        });
        h.stand_in_args("B3", 0x7E44, [this](const logic::Args&) {
            called.push_back(0x7E44);
            banks_at_bonus[0] = h.ram16(ram::bank_a_copy);
            banks_at_bonus[1] = h.ram16(ram::bank_b_copy);
            return u16(0);
        });
        h.stand_in_args("A5", 0x54CE, [this](const logic::Args&) {
            called.push_back(0x54CE);
            bank_a_at_trick = h.ram16(ram::bank_a_copy);
            return u16(0);
        });
        // A skater riding along: facing 3, on flat ground, kick shown, no move, helmet owned.
        h.set_ram8(ram::skater_facing, 3);
        // Zero in this byte starts a kick, so it rests at 1 and a test that wants a kick clears
        // it.
        h.set_ram8(ram::skater_flags.at(0), 1);
        h.set_ram8(ram::skater_air, 1);
        h.set_ram8(ram::equipment.at(1), 1);
        h.set_ram8(ram::equipment.at(3), 2);
        h.set_ram8(ram::level, 1);
        h.set_ram16(ram::skater_speed, 0x0300);
    }
    // Runs one frame. The records are emptied first so that they tell of this frame alone, but RAM
    // is kept, so a second run goes on from the first. R6 must come back to 0x0F00, which shows
    // that PHASE leaves the stack balanced.
    void run() {
        called.clear();
        sounds.clear();
        h.select_banks(0x1800, 0x1C00);
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(PHASE).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
    u8 phase() { return h.ram8(ram::skater_phase); }
    u8 move() { return h.ram8(ram::skater_move_flags.at(0)); }
    // Slot 0 is the ground point, 1 the board, 2 the figure and 3 the helmet, whose word follows
    // the figure's at a distance of 0x061E.
    u16 anim(int slot) { return h.ram16(ram::obj_anim.at(slot)); }
};

TEST_F(SkaterPhase, KickStartsThePushOffAndGettingGoingAfterAFall) {
    h.set_ram8(ram::skater_flags.at(0), 0);
    h.set_ram8(ram::skater_move_flags.at(1), 2);
    // A leftover step count. The kick has to restart it at 0, or the push-off list would be
    // entered at its eighth word.
    h.set_ram8(ram::obj_frame3.at(2), 7);
    run();
    EXPECT_EQ(phase(), 1);
    EXPECT_EQ(move(), 1);
    EXPECT_EQ(h.ram8(ram::skater_flags.at(0)), 1);
    EXPECT_EQ(h.ram8(ram::obj_frame3.at(2)), 0);
    EXPECT_EQ(h.ram8(ram::obj_frame2.at(2)), 0xFE);  // FE3E[2], signed
    EXPECT_EQ(h.ram8(ram::obj_frame.at(2)), 0xFE);
    EXPECT_TRUE(sounds.empty());
    // The push-off list of the facing from the step count; the board as the ground point.
    EXPECT_EQ(anim(2), 0x5830 + 0x30);
    EXPECT_EQ(anim(1), anim(0));
    EXPECT_EQ(anim(3), anim(2) + 0x061E);

    // After a fall: speed made positive, rolling the way he faces, sound 0x58, the bonus with
    // the code pages in.
    h.set_ram8(ram::skater_flags.at(0), 0);
    // Move 10 with air 2 stands for the state after a fall. The facing is still 3 while the
    // direction is 9, so the roll has to be turned round to the facing.
    h.set_ram8(ram::skater_move_flags.at(0), 10);
    h.set_ram8(ram::skater_air, 2);
    h.set_ram16(ram::skater_speed, static_cast<u16>(-0x0123));
    h.set_ram8(ram::skater_direction, 9);
    run();
    EXPECT_EQ(h.ram16(ram::skater_speed), 0x0123);
    EXPECT_EQ(h.ram8(ram::skater_direction), 3);
    EXPECT_EQ(h.ram8(ram::skater_air), 1);
    EXPECT_EQ(sounds, std::vector<u16>{0x58});
    EXPECT_EQ(called, (std::vector<u16>{0x9236, 0x7E44}));
    // The bonus routine needs its own pages: run() entered with 0x1800 and 0x1C00, so PHASE must
    // have switched both before the call.
    EXPECT_EQ(banks_at_bonus[0], 0x3800);
    EXPECT_EQ(banks_at_bonus[1], 0x3C00);
    EXPECT_EQ(phase(), 1);
    EXPECT_EQ(move(), 1);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), TYPE_B);
    // Rolling the way he faces already: the speed stays.
    h.set_ram8(ram::skater_flags.at(0), 0);
    h.set_ram8(ram::skater_move_flags.at(0), 10);
    h.set_ram8(ram::skater_air, 2);
    h.set_ram16(ram::skater_speed, 0x0200);
    run();
    EXPECT_EQ(h.ram16(ram::skater_speed), 0x0200);
    EXPECT_EQ(h.ram8(ram::skater_air), 1);
}

// A board vz above 0x30 takes off at once; 0x30 or less crouches first. The crouch steps last 2
// frames once the speed's magnitude reaches 0x1C0, else 8. Negating -0x8000 in 16 bits gives
// -0x8000 again, still negative, so it counts as slow.
TEST_F(SkaterPhase, JumpStartsOnlyOnThePressOnLowTerrain) {
    struct Case {
        const char* what;
        u8 button_before;  // byte 0x0332 before the frame (button down this frame)
        u8 terrain, level;
        s16 vz, speed;
        int phase;         // -1: no jump (phase stays 0)
        u8 step_frames;
    };
    const std::vector<Case> cases = {
        {"take off", 0, 0x02, 1, 0x31, 0x0300, 6, 0},
        {"crouch, slow", 0, 0x01, 1, 0x30, 0x01BF, 4, 8},
        {"crouch, fast", 0, 0x00, 1, -5, 0x01C0, 4, 2},
        {"crouch, fast back", 0, 0x00, 1, 0, -0x01C0, 4, 2},
        {"crouch, 0x8000", 0, 0x00, 1, 0, -0x8000, 4, 8},
        {"button held", 1, 0x00, 1, 0, 0x0300, -1, 0},
        {"terrain 3", 0, 0x03, 1, 0, 0x0300, -1, 0},
        {"level 3", 0, 0x00, 3, 0, 0x0300, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left phase 4 or 6 and move 4, and a jump start is tried here
        // from phase 0 with no move.
        h.set_ram8(ram::skater_phase, 0);
        h.set_ram8(ram::skater_move_flags.at(0), 0);
        h.set_ram8(ram::skater_move_flags.at(2), c.button_before);
        h.set_ram8(ram::input_bits, 0x40);
        h.set_ram8(ram::terrain_code, c.terrain);
        h.set_ram8(ram::level, c.level);
        h.set_ram16(ram::obj_vz.at(1), static_cast<u16>(c.vz));
        h.set_ram16(ram::skater_speed, static_cast<u16>(c.speed));
        h.set_ram8(ram::skater_flags.at(4), 0);
        for (int k = 1; k <= 2; ++k) {
            // 0x55 is neither of the step times 2 and 8, so a counter that was not written is
            // noticed.
            h.set_ram8(ram::obj_frame.at(k), 0x55);
            h.set_ram8(ram::obj_frame2.at(k), 0x55);
        }
        run();
        // A new press turns the byte from 0 to 2, while a held button leaves it at 1. That
        // difference is what keeps a held button from starting another jump.
        EXPECT_EQ(h.ram8(ram::skater_move_flags.at(2)), c.button_before ? 1 : 2);
        if (c.phase < 0) {
            EXPECT_EQ(phase(), 0);
            EXPECT_EQ(move(), 0);
            continue;
        }
        EXPECT_EQ(phase(), c.phase);
        EXPECT_EQ(move(), 4);
        if (c.phase == 6) {
            EXPECT_EQ(called, (std::vector<u16>{0x9236, 0x9FB4}));
            EXPECT_EQ(h.ram16(ram::obj_vz.at(1)), c.vz + 0x30);  // lift of shoes 2
            // A take-off starts at step 1, so the jump lists are read from their second word:
            // 0x5844 + 0x30 + 2 = 0x5876 for the board.
            EXPECT_EQ(h.ram8(ram::obj_frame3.at(1)), 1);
            EXPECT_EQ(h.ram16(ram::bank_b_copy), TYPE_B);
        } else {
            // The crouch stops the skater and parks his speed with its sign, so -0x01C0 is kept as
            // it is and not as a magnitude.
            EXPECT_EQ(h.ram16(ram::parked_speed), static_cast<u16>(c.speed));
            EXPECT_EQ(h.ram16(ram::skater_speed), 0);
            for (int k = 1; k <= 2; ++k) {
                EXPECT_EQ(h.ram8(ram::obj_frame.at(k)), c.step_frames) << k;
                EXPECT_EQ(h.ram8(ram::obj_frame2.at(k)), c.step_frames) << k;
            }
        }
        // The jump lists of the facing from the board's step count.
        const u16 step = static_cast<u16>(2 * h.ram8(ram::obj_frame3.at(1)));
        EXPECT_EQ(anim(1), 0x5844 + 0x30 + step);
        EXPECT_EQ(anim(2), 0x58C8 + 0x30 + step);
    }
    // A press on steep terrain marks byte 0x0324.
    h.set_ram8(ram::terrain_code, 0x05);
    // input_bits still holds 0x40 from the loop, so clearing this byte makes the button count as a
    // new press.
    h.set_ram8(ram::skater_move_flags.at(2), 0);
    run();
    EXPECT_EQ(h.ram8(ram::skater_flags.at(4)), 0x80);
    h.set_ram8(ram::input_bits, 0);
    run();
    EXPECT_EQ(h.ram8(ram::skater_move_flags.at(2)), 0);
}

// Handlers are mostly tried on both sides of their limit. The loop starts each case with move 1,
// so next_move 1 means the move was left alone, 0 that it ended and 4 that it became a jump.
TEST_F(SkaterPhase, PhaseHandlersAdvanceByTheirConditions) {
    struct Case {
        const char* what;
        u8 phase;
        std::function<void()> setup;
        int next_phase;
        u8 next_move;
        std::function<void()> check;
    };
    // The setups hold references to these two lambdas, so both must live as long as cases is used.
    auto set8 = [this](u16 a, u8 v) { h.set_ram8(a, v); };
    auto set16 = [this](u16 a, u16 v) { h.set_ram16(a, v); };
    const std::vector<Case> cases = {
        {"push-off, two steps", 1, [&] { set8(ram::obj_frame3.at(2), 2); }, 2, 1, {}},
        {"push-off, one step", 1, [&] { set8(ram::obj_frame3.at(2), 1); }, 1, 1, {}},
        {"push-off, three steps", 2, [&] { set8(ram::obj_frame3.at(2), 3); }, 0, 0, [&] {
             EXPECT_EQ(h.ram8(ram::skater_flags.at(0)), 1);
         }},
        {"push-off, two of three", 2, [&] { set8(ram::obj_frame3.at(2), 2); }, 2, 1, {}},
        {"crouch, a step done", 4, [&] { set8(ram::obj_frame3.at(1), 1); }, 5, 4, {}},
        {"crouch, waiting", 4, [&] { set8(ram::obj_frame3.at(1), 0); }, 4, 1, [&] {
             EXPECT_EQ(anim(0), 0x50FA);
         }},
        {"rising, board falls faster", 5, [&] {
             // The compare is signed: -3 is below 0, though as an unsigned word 0xFFFD would be
             // the larger.
             set16(ram::obj_vz.at(1), static_cast<u16>(-3)); set16(ram::obj_vz.at(0), 0);
             set8(ram::obj_frame3.at(1), 2);
         }, 6, 1, [&] { EXPECT_EQ(h.ram8(ram::obj_frame3.at(1)), 3); }},
        {"rising, not yet", 6, [&] { set16(ram::obj_vz.at(1), 0); set16(ram::obj_vz.at(0), 0); }, 6, 1, {}},
        {"falling, within 0x600", 7, [&] {
             // 0x0700 - 0x0100 = 0x0600 is the widest gap that still moves on to landing; one unit
             // more stays in phase 7.
             set16(ram::obj_height.at(1), 0x0700); set16(ram::obj_height.at(0), 0x0100);
         }, 8, 1, {}},
        {"falling, 0x601 up", 7, [&] {
             set16(ram::obj_height.at(1), 0x0701); set16(ram::obj_height.at(0), 0x0100);
         }, 7, 1, {}},
        {"landing on the ground", 8, [&] { set8(ram::skater_air, 1); }, 9, 1, [&] {
             // The loop filled the counters with 9, so 20 comes from the landing handler. Phase 9
             // then waits on obj_frame2 and is over when it reads 2.
             EXPECT_EQ(h.ram8(ram::obj_frame.at(1)), 20);
             EXPECT_EQ(h.ram8(ram::obj_frame2.at(1)), 20);
         }},
        {"landing in the air", 8, [&] { set8(ram::skater_air, 0); }, 8, 1, {}},
        {"landed, countdown 2", 9, [&] { set8(ram::obj_frame2.at(1), 2); }, 0, 0, {}},
        {"landed, countdown 3", 9, [&] { set8(ram::obj_frame2.at(1), 3); }, 9, 1, {}},
        {"landed, still jumping: the board takes the ground point's list", 9, [&] {
             // A countdown of 3 keeps phase 9 from ending, so the frame choice for move 4 can be
             // seen.
             set8(ram::obj_frame2.at(1), 3); set8(ram::skater_move_flags.at(0), 4);
             set8(ram::obj_frame3.at(1), 2);
         }, 9, 4, [&] {
             EXPECT_EQ(anim(1), anim(0));
             EXPECT_EQ(anim(2), 0x58C8 + 0x10 * 3 + 4);  // the figure's jump list, step 2
         }},
        {"six steps", 10, [&] { set8(ram::obj_frame3.at(1), 6); }, 11, 1, [&] {
             EXPECT_EQ(h.ram8(ram::obj_frame.at(1)), 0);
             EXPECT_EQ(h.ram8(ram::obj_frame2.at(1)), 0);
         }},
        {"five steps", 10, [&] { set8(ram::obj_frame3.at(1), 5); }, 10, 1, {}},
        {"no handler of its own", 3, [] {}, 3, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.set_ram8(ram::skater_phase, c.phase);
        h.set_ram8(ram::skater_move_flags.at(0), 1);
        h.set_ram8(ram::skater_air, 1);
        for (int k = 0; k < 2; ++k) {
            h.set_ram8(ram::obj_frame.at(k + 1), 9);
            h.set_ram8(ram::obj_frame2.at(k + 1), 9);
            h.set_ram8(ram::obj_frame3.at(k + 1), 0);
        }
        // Runs after the common start values, because it overrides some of them.
        c.setup();
        run();
        EXPECT_EQ(phase(), c.next_phase);
        EXPECT_EQ(move(), c.next_move);
        // Many cases have no extra check, and calling an empty std::function throws.
        if (c.check) c.check();
    }
}

// Riding on flat ground: a hard turn takes the crouching frames; the ground point's shape by
// facing & 7; no helmet or a rescue shows 0x50FA; a crashed skater keeps his frames; a trick
// phase goes to the trick sequencer with A5 paged in.
TEST_F(SkaterPhase, RidingFramesHelmetAndTrickPhases) {
    // A facing above 7 tells masked and full use apart: the shape takes 11 & 7 = 3, the riding
    // lists take 2 * 11 = 22.
    h.set_ram8(ram::skater_facing, 11);
    h.set_ram16(ram::dial_turn_abs, 7);
    run();
    EXPECT_EQ(h.ram16(ram::obj_shape.at(0)), 0x7103);
    EXPECT_EQ(anim(0), 0x4F64 + 22);          // the board riding, facing 11
    EXPECT_EQ(anim(1), 0x4F64 + 22);
    EXPECT_EQ(anim(2), 0x4000 + 22);          // the figure riding
    EXPECT_EQ(anim(3), 0x4000 + 22 + 0x061E);
    h.set_ram16(ram::dial_turn_abs, 8);
    run();
    EXPECT_EQ(anim(0), 0x4E2C + 10);
    EXPECT_EQ(anim(1), 0x4E2C + 10);
    EXPECT_EQ(anim(2), 0x42C0 + 10);
    // This bit moves both crouching lists down by 0x10, from 0x4E2C to 0x4E1C and from 0x42C0 to
    // 0x42B0; the offset of 10 stays.
    h.set_ram8(ram::skater_flags.at(1), 0x80);
    run();
    EXPECT_EQ(anim(0), 0x4E1C + 10);
    EXPECT_EQ(anim(2), 0x42B0 + 10);
    // On a wall the ground point stands still; on a slope the turn does not matter.
    h.set_ram8(ram::terrain_code, 0x0F);
    run();
    EXPECT_EQ(anim(0), 0x50FA);
    EXPECT_EQ(anim(1), 0x5000 + 0x4C + 0x40 + 14 + 6);
    // No helmet; a rescue hides it; a crashed skater keeps his frames.
    h.set_ram8(ram::terrain_code, 0);
    h.set_ram8(ram::equipment.at(1), 0);
    run();
    EXPECT_EQ(anim(3), 0x50FA);
    h.set_ram8(ram::equipment.at(1), 2);
    for (u8 state : {1, 5}) {
        h.set_ram8(ram::skater_state, state);
        // 0x4444 and 0x1234 are in none of the tables, so finding them afterwards shows the words
        // were kept. The helmet is still worked out from the kept figure, 0x4444 + 0x061E =
        // 0x4A62, except in state 5.
        h.set_ram16(ram::obj_anim.at(2), 0x4444);
        h.set_ram16(ram::obj_anim.at(0), 0x1234);
        h.set_ram8(ram::skater_flags.at(0), 0);  // a kick is not looked at
        run();
        EXPECT_EQ(anim(0), 0x1234) << int(state);
        EXPECT_EQ(anim(3), state == 5 ? 0x50FA : 0x4444 + 0x061E) << int(state);
        EXPECT_EQ(phase(), 0);
    }
    // State 5 would freeze the frames and a cleared kick byte would start a push-off, so both are
    // put back before the trick phase is tried.
    h.set_ram8(ram::skater_state, 0);
    h.set_ram8(ram::skater_flags.at(0), 1);
    // 0x41 lies beyond the 12 entries of PHASE_TABLE, so this phase cannot be looked up there.
    h.set_ram8(ram::skater_phase, 0x41);
    h.set_ram16(ram::obj_anim.at(2), 0x4444);
    run();
    EXPECT_EQ(called, (std::vector<u16>{0x9236, 0x54CE}));
    EXPECT_EQ(bank_a_at_trick, 0x1800);
    EXPECT_EQ(anim(2), 0x4444);
    EXPECT_EQ(anim(3), 0x4444 + 0x061E);
}

TEST_F(SkaterPhase, SweepOfAJumpStartKeepsItsResult) {
    testsupport::SweepOptions o;
    // The sweep does not go through run(), so the setup also sets the banks and the stack pointer.
    // SetUp() comes first, as it restores the riding skater that the jump's own bytes then change.
    // A vz of 0x40 is above 0x30, hence phase 6 below.
    o.setup = [this] {
        SetUp();
        h.set_ram8(ram::input_bits, 0x40);
        h.set_ram16(ram::obj_vz.at(1), 0x0040);
        h.select_banks(0x1800, 0x1C00);
        T.r[6] = 0x0F00;
    };
    const auto sweep = h.sweep(PHASE, o);
    ASSERT_TRUE(sweep.plain.finished);
    EXPECT_EQ(sweep.plain_state.ram[ram::skater_phase], 6);
    testsupport::expect_sweep_unchanged(sweep, {});
}

}  // namespace
