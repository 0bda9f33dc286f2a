// Map-object timers and animation: the clock and the timed route moves, the retry 8 ticks on
// and the timer that never rests at 0; restarting a shown object's animation.
#include "logic/ram_map.h"
#include "support/level_builder.h"
#include "support/logic_harness.h"
#include "support/main_image.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 TICK = 0xC8AA, RESTART = 0xC98E, ANIMATE = 0xCA0C;

struct MapTimers : testing::Test {
    LogicHarness h;
    testsupport::MainImage image{h.rom};
    std::vector<u16> tried;    // slots tried
    u16 answer = 0xFFFF;

    void SetUp() override {
        image.fixed(0xFC74, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
        h.stand_in("F", 0xBE10, [this] { h.set_ram16(ram::slot_place, 9); });
        h.stand_in("F", 0xC850, [this] { tried.push_back(h.ram16(ram::current_map_slot)); T.r[0] = answer; });
        h.stand_in("F", 0xC868, [this] { T.r[0] = answer; });
    }
    void setup_clock() {
        h.set_ram16(ram::transient_top, 3);
        h.set_ram8(ram::map_clock, 0x40);
        h.set_ram8(ram::map_slot_timer.at(1), 0x41);
        h.set_ram8(ram::map_slot_timer.at(3), 0x41);
        h.set_ram8(ram::map_slot_timer.at(2), 0x50);
        T.r[6] = 0x0F00;
    }
};

TEST_F(MapTimers, DueSlotsMoveRefusedOnesRetryEightTicksOn) {
    setup_clock();
    EXPECT_TRUE(h.call(TICK).finished);
    EXPECT_EQ(T.r[6], 0x0F00);
    EXPECT_EQ(h.ram8(ram::map_clock), 0x41);
    EXPECT_EQ(tried, (std::vector<u16>{3, 1}));          // from the top down
    EXPECT_EQ(h.ram8(ram::map_slot_timer.at(1)), 0x49);
    EXPECT_EQ(h.ram8(ram::map_slot_timer.at(2)), 0x50);
    EXPECT_EQ(T.r[0], 0xFFFF);
    // A move that goes keeps the timer; a retry that wraps to 0 becomes 1.
    tried.clear();
    answer = 1;
    h.set_ram8(ram::map_slot_timer.at(1), 0x42);
    EXPECT_TRUE(h.call(TICK).finished);
    EXPECT_EQ(h.ram8(ram::map_slot_timer.at(1)), 0x42);
    answer = 0xFFFF;
    h.set_ram8(ram::map_clock, 0xF7);
    h.set_ram8(ram::map_slot_timer.at(1), 0xF8);
    EXPECT_TRUE(h.call(TICK).finished);
    EXPECT_EQ(h.ram8(ram::map_slot_timer.at(1)), 0x01);
    // The wrap to 0 examines nothing; no transient slot: no loop.
    tried.clear();
    h.set_ram8(ram::map_clock, 0xFF);
    h.set_ram8(ram::map_slot_timer.at(1), 0x00);
    EXPECT_TRUE(h.call(TICK).finished);
    EXPECT_TRUE(tried.empty());
    EXPECT_EQ(T.r[0], 0);
    h.set_ram16(ram::transient_top, 0xFFFF);
    h.set_ram8(ram::map_slot_timer.at(1), 0x01);
    EXPECT_TRUE(h.call(TICK).finished);
    EXPECT_TRUE(tried.empty());
    EXPECT_EQ(h.ram8(ram::map_clock), 0x01);
}

// A due slot on place 9: its alternate bit and its place's bit 6 order the two entries as the
// slot step does; the second entry is tried with the hidden object's type sign-extended, and a
// refused second entry is followed by the first one, 4 bytes back.
TEST_F(MapTimers, AlternatingPlacesOrderTheTwoEntries) {
    constexpr u16 RECORD_9 = 0x6040 + 8 * 9;
    std::string order;
    std::vector<u16> answers, pushed, first_ptrs;
    auto next_answer = [&] {
        T.r[0] = answers.empty() ? 0xFFFF : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
    };
    h.stand_in("F", 0xBE10, [this] {
        h.set_ram16(ram::slot_place, 9);
        h.set_ram16(ram::place_ptr, RECORD_9);
    });
    h.stand_in("F", 0xC850, [&] {
        order += '1';
        first_ptrs.push_back(h.ram16(ram::place_ptr));
        next_answer();
    });
    h.stand_in("F", 0xC868, [&] {  // as the real one: place_ptr names the second entry
        order += '2';
        pushed.push_back(t11rt::rw(u16(T.r[6] + 2)));
        h.set_ram16(ram::place_ptr, u16(h.ram16(ram::place_ptr) + 4));
        next_answer();
    });
    struct Case { bool alt, alternating; std::vector<u16> answers; std::string order; bool alt_after; u8 timer; };
    const Case cases[] = {
        {true, false, {0}, "2", false, 0x41},                 // alternate bit: the second first
        {true, false, {0xFFFF, 1}, "21", false, 0x41},        // ... then the first
        {true, false, {0xFFFF, 0xFFFF}, "21", false, 0x49},   // neither: 8 ticks on
        {false, true, {1}, "1", true, 0x41},                  // bit 6: the first, bit set
        {false, true, {0xFFFF, 0}, "12", true, 0x41},         // ... then the second
        {false, true, {0xFFFF, 0xFFFF}, "12", true, 0x49},
        {false, false, {0xFFFF}, "1", false, 0x49},           // no bit 6: the first only
    };
    for (const auto& c : cases) {
        order.clear();
        pushed.clear();
        first_ptrs.clear();
        answers = c.answers;
        image.window8(testsupport::DEF_BANK_A, 0x4560 + 9, c.alternating ? 0x40 : 0x00);
        h.set_ram8(ram::place_alternate + 1, c.alt ? 0x02 : 0x00);
        h.set_ram16(ram::transient_top, 3);
        h.set_ram8(ram::map_clock, 0x40);
        h.set_ram8(ram::map_slot_timer.at(3), 0x41);
        h.set_ram8(ram::map_slot_type.at(3), 0x93);
        T.r[6] = 0x0F00;
        EXPECT_TRUE(h.call(TICK).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        EXPECT_EQ(order, c.order) << c.order;
        EXPECT_EQ(h.ram8(ram::place_alternate + 1), c.alt_after ? 0x02 : 0x00) << c.order;
        EXPECT_EQ(h.ram8(ram::map_slot_timer.at(3)), c.timer) << c.order;
        for (u16 p : pushed) EXPECT_EQ(p, 0xFF93) << c.order;
        for (u16 p : first_ptrs) EXPECT_EQ(p, RECORD_9) << c.order;
    }
}

TEST_F(MapTimers, SweepOfTheClockKeepsItsResult) {
    testsupport::SweepOptions o;
    o.setup = [this] { setup_clock(); };
    auto sweep = h.sweep(TICK, o);
    ASSERT_TRUE(sweep.plain.finished);
    for (const auto& r : sweep.runs) {
        ASSERT_TRUE(r.run.finished) << r.k;
        EXPECT_EQ(testsupport::differences(sweep.plain_state, r.state), std::vector<std::string>{}) << r.k;
    }
}

TEST_F(MapTimers, RestartAdvancesTheListOnceAndLeavesTheHeldObject) {
    image.view_words(testsupport::LIST_BANK_A, testsupport::LIST_BANK_B, 0x5000, {0x1111, 0x8000 | 0x5000});
    for (int held = 0; held < 2; ++held) {
        h.set_ram8(ram::map_slot_type.at(70), 0x85);   // shown in object slot 5
        h.set_ram16(ram::obj_anim.at(5), 0x5000);
        h.set_ram8(ram::obj_frame.at(5), 0x80);
        h.set_ram8(ram::obj_flags.at(5), 0);
        h.set_ram8(ram::hold_slot, held ? 5 : 0xFF);
        h.select_banks(0x1000, 0x1400);
        T.r[6] = 0x0F00;
        h.push_args({70, 4});
        EXPECT_TRUE(h.call(RESTART).finished);
        EXPECT_EQ(T.r[0], 5);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(5)), held ? 0x5000 : 0x5000);  // link followed back
        EXPECT_EQ(h.ram8(ram::obj_frame.at(5)), held ? 0x80 : 4);
        EXPECT_EQ(h.ram8(ram::obj_frame2.at(5)), held ? 0 : 4);
        EXPECT_EQ(h.ram8(ram::obj_flags.at(5)), held ? 0 : 0x18);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1000);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x1400));
        h.set_ram8(ram::obj_frame2.at(5), 0);
    }
    // From the first word: one entry on.
    h.set_ram16(ram::obj_anim.at(5), 0x4FFE);
    h.set_ram8(ram::hold_slot, 0xFF);
    T.r[6] = 0x0F00;
    h.push_args({70, 4});
    EXPECT_TRUE(h.call(RESTART).finished);
    EXPECT_EQ(h.ram16(ram::obj_anim.at(5)), 0x5000);
}

TEST_F(MapTimers, AnimateRestartsTheOtherObjectOnATriggerPlace) {
    std::vector<u16> restarted;
    h.stand_in("F", RESTART, [&] { restarted.push_back(t11rt::rw(u16(T.r[6] + 2)));
                                   restarted.push_back(t11rt::rw(u16(T.r[6] + 4))); });
    u16 found = 12;
    h.stand_in("F", 0xCDD0, [&] { T.r[0] = found; });
    image.view(testsupport::DEF_BANK_A, testsupport::DEF_BANK_B, 0x4000 + 9, {0x10});
    h.set_ram16(ram::map_object_work, 8);
    h.set_ram16(ram::slot_place, 9);
    h.set_ram16(ram::current_map_slot, 3);
    h.select_banks(0x1000, 0x1400);
    T.r[6] = 0x0F00;
    EXPECT_TRUE(h.call(ANIMATE).finished);
    EXPECT_EQ(restarted, (std::vector<u16>{5, 12}));
    EXPECT_EQ(T.r[6], 0x0F00);
    // Nobody else there; turning; not a trigger place.
    restarted.clear();
    found = 0xFFFF;
    EXPECT_TRUE(h.call(ANIMATE).finished);
    h.set_ram8(ram::obj_flags2.at(8), 1);
    found = 12;
    EXPECT_TRUE(h.call(ANIMATE).finished);
    h.set_ram8(ram::obj_flags2.at(8), 0);
    h.set_ram16(ram::slot_place, 10);
    EXPECT_TRUE(h.call(ANIMATE).finished);
    EXPECT_TRUE(restarted.empty());
    EXPECT_EQ(T.r[0], 10);
}

}  // namespace
