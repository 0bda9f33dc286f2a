// Medals, park counters, the landing-score table, cash, equipment bits, hint countdowns, the
// town timer, the view class and the caught-skater state, on edge values.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

// Calls routines of the emulated program by address and checks the RAM cells and registers they
// leave, mostly on values at the edges of a range. Each test gets a fixture that holds the harness
// and prepares the bank selection, the stack pointer and a table of bit masks. A test writes input
// cells, starts a routine through the one-argument helper, the harness or an interrupt sweep, then
// reads the results. Cases in a loop share one harness, so each case writes again the cells whose
// old value matters.
constexpr u16 B3 = 0x3C00, A7 = 0x3800, B6 = 0x2800;

class Progress : public testing::Test {
protected:
    LogicHarness h;
    void SetUp() override {
        // Eight bytes from 0xFC74 hold the masks 1, 2, 4 up to 0x80, so entry k selects bit k.
        for (u8 k = 0; k < 8; ++k) h.image.fixed8(u16(0xFC74 + k), u8(1 << k));
        h.select_banks(A7, B3);
        T.r[6] = 0x0F00;
    }
    // Calls with one stack argument, which the caller then removes.
    void call1(u16 routine, u16 arg) {
        h.push_args({arg});
        // ASSERT_TRUE returns from this helper only: the test is marked failed but goes on after
        // the call, with R6 not restored.
        ASSERT_TRUE(h.call(routine).finished);
        // Setting R6 back drops the argument, so repeated calls start at the same stack depth. R0
        // is left alone because tests read the result from it.
        T.r[6] = 0x0F00;
    }
};

TEST_F(Progress, CashIsKeptWithinRange) {
    struct Case { u16 cash; s16 amount; u16 after; };
    // The sum is judged as a signed 16-bit word: 9990 + 20 = 10010 is held at 9999, but 9999 +
    // 30000 = 39999 reads as -25537 and so becomes 0, not 9999.
    for (Case c : {Case{9990, 20, 9999}, Case{5, -10, 0}, Case{9999, 30000, 0}, Case{100, 0, 100},
                   Case{0, 9999, 9999}}) {
        h.set_ram16(ram::player_cash, c.cash);
        h.set_ram8(ram::cash_state, 0x0F);
        h.set_ram8(ram::redraw_flags, 0x01);
        T.r[0] = 0x1234;
        call1(0xF002, u16(c.amount));
        EXPECT_EQ(h.ram16(ram::player_cash), c.after) << c.cash << " " << c.amount;
        EXPECT_EQ(h.ram8(ram::cash_state), 0);
        // Bit 0x08 is added to the flags, and the 0x01 already there has to survive.
        EXPECT_EQ(h.ram8(ram::redraw_flags), 0x09);
        EXPECT_EQ(T.r[0], 0x1234);
    }
}

TEST_F(Progress, TownTimer) {
    // Entry 5 of the byte table is given 33, the rate expected below with stage 3 and option 2.
    h.image.window8(A7, 0x51E6 + 5, 33);
    h.set_ram8(ram::stage, 3);
    h.set_ram8(ram::game_options.at(1), 2);
    struct Case { u16 timer; s16 amount; u16 after; };
    // Amount 0 is a special case that sets the timer to 127 whatever it held. Other amounts are
    // added, with 0 as the floor; 127 is no ceiling, as 127 + 200 gives 327.
    for (Case c : {Case{50, 0, 127}, Case{0, -1, 0}, Case{127, 200, 327}, Case{1, -1, 0}}) {
        h.set_ram16(ram::player_timer, c.timer);
        h.set_ram16(ram::timer_rates, 0);
        h.set_ram8(ram::redraw_flags, 0);
        call1(0xF028, u16(c.amount));
        EXPECT_EQ(h.ram16(ram::player_timer), c.after) << c.timer << " " << c.amount;
        EXPECT_EQ(h.ram8(ram::redraw_flags), 0x04);
        // Amount 0 also loads the rate into both bytes of the word: 33 * 0x101 = 0x2121. Other
        // amounts leave the word at 0.
        EXPECT_EQ(h.ram16(ram::timer_rates), c.amount == 0 ? 33 * 0x101 : 0);
    }
}

TEST_F(Progress, MedalOfTheParkLevel) {
    h.set_ram8(ram::park_level, 5);
    h.set_ram16(ram::medal_thresholds.at(1), 100);
    h.set_ram16(ram::medal_thresholds.at(2), 200);
    h.set_ram16(ram::medal_thresholds.at(3), 300);
    struct Case { s16 score; u8 medal; };
    // Reaching a threshold exactly counts, and each one reached adds 0x40: 300 gives 0xC0, 299
    // gives 0x80 and 99 gives 0.
    for (Case c : {Case{300, 0xC0}, Case{299, 0x80}, Case{100, 0x40}, Case{99, 0}, Case{0, 0},
                   Case{-5, 0}}) {
        // The 0x33 shows that the whole byte is replaced, even when the result is 0.
        h.set_ram8(u16(ram::medal_levels + 1 + 5), 0x33);
        h.set_ram16(ram::park_score, u16(c.score));
        // Bank A starts on another bank, so finding A7 afterwards proves that the routine selected
        // it, in the RAM copy and on the board alike.
        h.select_banks(0x1800, B3);
        T.r[1] = 0x1111;
        T.r[4] = 0x4444;
        call1(0x6E38, 0);
        EXPECT_EQ(h.ram8(u16(ram::medal_levels + 1 + 5)), c.medal) << c.score;
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[4], 0x4444);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), A7);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(A7));
    }
    // Thresholds at or below 0 give nothing to a score of 0, all three to a positive one.
    for (int l = 1; l <= 3; ++l) h.set_ram16(ram::medal_thresholds.at(l), u16(-1));
    h.set_ram16(ram::park_score, 0);
    call1(0x6E38, 0);
    EXPECT_EQ(h.ram8(u16(ram::medal_levels + 1 + 5)), 0);
    h.set_ram16(ram::park_score, 1);
    call1(0x6E38, 0);
    EXPECT_EQ(h.ram8(u16(ram::medal_levels + 1 + 5)), 0xC0);
}

TEST_F(Progress, ParkCountersAndTheScoreTable) {
    struct Case { u8 park; s16 amount; u16 f20, f1c; };
    // Parks 0 and 1 change the counter at index 2 by four times the amount: -5 gives 1000 - 20.
    // Other parks add the plain amount to the first counter. Park 0x80 belongs to these, so the
    // number is not compared as a negative byte.
    for (Case c : {Case{0, -5, u16(1000 - 20), 500}, Case{1, 3, 1012, 500},
                   Case{2, -5, 1000, 495}, Case{0x80, 7, 1000, 507}}) {
        h.set_ram8(ram::park_number, c.park);
        h.set_ram16(ram::park_counters.at(2), 1000);
        h.set_ram16(ram::park_counters, 500);
        call1(0x65D6, u16(c.amount));
        EXPECT_EQ(h.ram16(ram::park_counters.at(2)), c.f20) << int(c.park);
        EXPECT_EQ(h.ram16(ram::park_counters), c.f1c) << int(c.park);
        EXPECT_EQ(T.r[0], c.park < 2 ? c.f20 : c.f1c);
    }
    // This fills 38 bytes: the first and last must keep 0x77, which shows that clearing the 36
    // score bytes does not run past either end.
    for (u16 a = 0x0FB3; a <= 0x0FD8; ++a) h.set_ram8(a, 0x77);
    call1(0x7F80, 0);
    EXPECT_EQ(T.r[0], 0);
    EXPECT_EQ(h.ram8(0x0FB3), 0x77);
    EXPECT_EQ(h.ram8(0x0FD8), 0x77);
    for (u16 a = ram::stage_scores; a < ram::stage_scores + 36; ++a) EXPECT_EQ(h.ram8(a), 0) << a;
}

TEST_F(Progress, EquipmentBits) {
    // Items: board 3, helmet 0, pads -1, shoes 4; the shop request bit 0x10 and bits 5-7 stay.
    h.set_ram8(ram::equipment.at(0), 3);
    h.set_ram8(ram::equipment.at(1), 0);
    h.set_ram8(ram::equipment.at(2), 0xFF);
    h.set_ram8(ram::equipment.at(3), 4);
    h.set_ram8(ram::equipment_bits, 0xF6);
    call1(0x5602, 0);
    EXPECT_EQ(h.ram8(ram::equipment_bits), 0xF0 | 0x01 | 0x08);
    EXPECT_EQ(T.r[0], 0);
    h.set_ram8(ram::equipment.at(1), 2);
    h.set_ram8(ram::equipment_bits, 0x16);
    T.r[1] = 0x1111;
    call1(0x55DE, 3);
    EXPECT_EQ(h.ram8(ram::equipment_bits), 0x10 | 0x01 | 0x08) << "items at level 3 or above";
    EXPECT_EQ(T.r[1], 0x1111);
    // Item 2 holds 0xFF, which is -1 and equal to the limit; equal counts, so its bit is set too.
    call1(0x55DE, u16(-1));
    EXPECT_EQ(h.ram8(ram::equipment_bits), 0x1F) << "-1 is below every level here";
}

// terrain_event reads equipment_bits in the vertical blank: an interrupt anywhere in
// set_ticket_bits sees each bit as it was before the call or as the call leaves it, and a bit
// that has changed stays changed. An owned item's bit is never seen clear, an unowned one's
// never set, and bits 4-7 never change.
TEST_F(Progress, EquipmentBitsChangeOnceAtEveryInterruptPoint) {
    struct Case { u8 levels[4]; u8 before, after; };
    const Case cases[] = {
        {{1, 2, 3, 4}, 0xFF, 0xFF},        // all owned and marked: no bit may drop
        {{1, 2, 3, 4}, 0x10, 0x1F},
        {{0, 0xFF, 0, 0x80}, 0xEF, 0xE0},  // none owned (0 or negative)
        {{3, 0, 0xFF, 4}, 0x06, 0x09},     // every item's bit changes
        {{3, 0, 0xFF, 4}, 0xF9, 0xF9},     // every item's bit already right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bits " << std::hex << int(c.before));
        std::vector<std::pair<u16, u8>> seen;  // (where the interrupt came, the bits it saw)
        testsupport::SweepOptions o;
        o.setup = [&] {
            h.select_banks(A7, B3);
            T.r[6] = 0x0F00;
            for (int i = 0; i < 4; ++i) h.set_ram8(ram::equipment.at(i), c.levels[i]);
            h.set_ram8(ram::equipment_bits, c.before);
        };
        // At handler entry R6 points at the saved program counter, so this word tells where the
        // run was interrupted.
        o.irq.body = [&] { seen.push_back({h.ram16(T.r[6]), h.ram8(ram::equipment_bits)}); };
        const auto sweep = h.sweep(0x5602, o);
        ASSERT_TRUE(sweep.plain.finished);
        EXPECT_EQ(h.ram8(ram::equipment_bits), c.after);
        // The plain run takes no interrupt and every other run takes one, so the two counts must
        // match.
        ASSERT_EQ(seen.size(), sweep.runs.size());
        ASSERT_GT(seen.size(), 10u);
        u8 changed = 0;  // bits already seen at their new value
        int wrong = 0;
        testing::Message where;
        for (const auto& [pc, bits] : seen) {
            // A bit is bad if it moved without being due to change, or if it was seen changed
            // earlier and is now back. With 0x06 before and 0x09 after, seeing 0x07 marks bit 0 as
            // changed; a later 0x06 would then give bad = 0x01. This relies on the entries being
            // in order of interrupt point.
            const u8 moved = u8(bits ^ c.before), bad = u8((moved & ~(c.before ^ c.after)) | (changed & ~moved));
            changed |= u8(moved & (c.before ^ c.after));
            if (bad) ++wrong, where << std::hex << " " << pc << ":" << int(bits);
        }
        EXPECT_EQ(wrong, 0) << "of " << seen.size() << " interrupt points, at" << where;
        for (const auto& r : sweep.runs) {
            EXPECT_TRUE(r.run.finished) << r.k;
            EXPECT_EQ(r.state.ram[ram::equipment_bits], c.after) << r.k;
            EXPECT_EQ(r.state.r[0], 0) << r.k;
        }
    }
}

TEST_F(Progress, HintCountdowns) {
    h.select_banks(A7, B6);
    // The reload value for index 2 is read through the B6 window, hence the bank selected above.
    h.image.window8(B6, 0x7C7A + 2, 9);
    struct Case { u8 counter; bool fires; u8 after; };
    // The test is on the counter after the decrement, as a signed byte: 1 and 0 become 0 and -1
    // and fire, while 0x80 wraps to 0x7F, which is positive, and does not.
    for (Case c : {Case{1, true, 9}, Case{0, true, 9}, Case{0x80, false, 0x7F}, Case{5, false, 4}}) {
        h.set_ram8(u16(ram::hint_counters + 2), c.counter);
        h.set_ram8(ram::hint_due, 0);
        h.set_ram16(ram::hint_timer, 0);
        T.r[2] = 0x2222;
        call1(0x7E28, 2);
        EXPECT_EQ(T.r[0], 2);
        EXPECT_EQ(T.r[2], 0x2222);
        EXPECT_EQ(h.ram8(u16(ram::hint_counters + 2)), c.after) << int(c.counter);
        // For index 2 the cell receives 3, one more than the index.
        EXPECT_EQ(h.ram8(ram::hint_due), c.fires ? 3 : 0) << int(c.counter);
        EXPECT_EQ(h.ram16(ram::hint_timer), c.fires ? 30 : 0);
    }
}

TEST_F(Progress, ViewClassAndTheCaughtSkater) {
    struct Case { s16 x, y; u16 cls; };
    // The pairs sit on both sides of the limits: x of 159 and 160, and y of 6 and 7 on the right
    // side, where 7 gives class 5 and 6 gives class 4. Negative coordinates are passed as signed
    // words.
    for (Case c : {Case{160, 7, 5}, Case{159, 3, 0}, Case{0, -3, 0}, Case{200, 4, 4},
                   Case{200, 6, 4}, Case{-1, 100, 2}}) {
        h.set_ram16(ram::view_window, u16(c.x));
        h.set_ram16(ram::view_window.at(2), u16(c.y));
        ASSERT_TRUE(h.call(0x52FC).finished);
        EXPECT_EQ(T.r[0], c.cls) << c.x << " " << c.y;
    }
    // Only state 1 moves to 8 and starts the timer at 60. State 8 itself is in the list to show
    // that a repeated call does not restart the timer.
    for (u8 state : {1, 8, 0, 2}) {
        h.set_ram8(ram::game_state, state);
        h.set_ram16(ram::state_timer, 5);
        ASSERT_TRUE(h.call(0xE222).finished);
        EXPECT_EQ(h.ram8(ram::game_state), state == 1 ? 8 : state);
        EXPECT_EQ(h.ram16(ram::state_timer), state == 1 ? 60 : 5);
    }
}

}  // namespace
