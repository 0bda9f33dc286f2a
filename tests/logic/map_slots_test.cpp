// Map-slot searches, the timer restart of the current slot and the lane of a scripted object.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 FIND_SLOT_WITH = 0xCDD0, FIND_OTHER_SLOT = 0xCDFA;

TEST(MapSlotSearch, SearchesFromTheirHighWaterDown) {
    LogicHarness h;
    h.set_ram16(ram::map_slot_desc.at(3), 0x8123);
    h.set_ram16(ram::map_slot_desc.at(6), 0x8123);
    h.set_ram16(ram::map_slot_desc.at(9), 0x8123);
    // Each search reads its own high-water word, 2 for FIND_SLOT_WITH and 3 for FIND_OTHER_SLOT,
    // so the same word is found at 6 by the first and at 9 by the second.
    h.set_ram16(ram::map_slot_ctl.at(2), 7);   // transient slots 0-7
    h.set_ram16(ram::map_slot_ctl.at(3), 20);  // the whole table 0-20
    // Skipping 9 makes the search go on down to 6. The last two cases show that the whole word
    // must match, bit 15 included; 0xFFFF means not found.
    struct Case { u16 routine; u16 word; u16 skip; u16 found; };
    for (Case c : {Case{FIND_SLOT_WITH, 0x8123, 0xFFFF, 6}, Case{FIND_OTHER_SLOT, 0x8123, 0xFFFF, 9},
                   Case{FIND_OTHER_SLOT, 0x8123, 9, 6}, Case{FIND_SLOT_WITH, 0x0123, 0xFFFF, 0xFFFF},
                   Case{FIND_SLOT_WITH, 0x8124, 0xFFFF, 0xFFFF}}) {
        T.r[6] = 0x0F00;
        h.push_args({c.word, c.skip});
        T.r[1] = 0x1111;
        ASSERT_TRUE(h.call(c.routine).finished);
        EXPECT_EQ(T.r[0], c.found) << std::hex << c.routine << " " << c.word << " " << c.skip;
        EXPECT_EQ(T.r[1], 0x1111);
    }
    // A negative high-water mark: nothing is read.
    h.set_ram16(ram::map_slot_ctl.at(2), 0xFFFF);
    // Slot 0 now matches as well, so a search that took 0xFFFF for a large index would find a
    // slot.
    h.set_ram16(ram::map_slot_desc, 0x8123);
    T.r[6] = 0x0F00;
    h.push_args({0x8123, 0xFFFF});
    ASSERT_TRUE(h.call(FIND_SLOT_WITH).finished);
    EXPECT_EQ(T.r[0], 0xFFFF);
}

TEST(MapSlotSearch, TimerRestartAndLane) {
    LogicHarness h;
    h.image.window8(0x0400, 0x65CC + 5, 2);      // type 5: class 2
    // A zero-extended type would read class 3, past the three wait times below.
    h.image.window8(0x0400, 0x65CC + 0xF0, 3);   // type 0xF0 is read sign-extended: -16
    h.image.window8(0x0400, 0x65CC - 16, 1);
    h.image.fixed_bytes(0xFD82, {10, 20, 200});
    h.set_ram8(ram::stage_params.at(5), 100);
    h.set_ram16(ram::current_map_slot, 4);
    struct Case { u8 type; u8 timer; };
    // The timer is the class's wait time plus the stage's 100, kept to a byte: 200 + 100 wraps to
    // 44, and class 1 gives 20 + 100 = 120.
    for (Case c : {Case{5, u8(200 + 100)}, Case{0xF0, 120}}) {
        h.set_ram8(u16(ram::map_slot_type + 4), c.type);
        h.select_banks(0x3800, 0x3C00);
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(0xC0D8).finished);
        EXPECT_EQ(h.ram8(u16(ram::map_slot_timer + 4)), c.timer) << int(c.type);
        EXPECT_EQ(T.r[0], 0);
        // The restart leaves its own banks selected and does not bring back 0x3800 and 0x3C00.
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0400);
    }
    struct Lane { s8 lane; u8 column; u16 view; u16 want; };
    // The result is the lane, plus one if the low bits of the descriptor exceed the view word,
    // modulo 4: 3 + 1 gives 0. The compare is unsigned, so 15 is not above 0x8000.
    for (Lane c : {Lane{1, 9, 8, 2}, Lane{1, 8, 8, 1}, Lane{3, 9, 8, 0}, Lane{2, 15, 0x8000, 2},
                   Lane{-1, 0x3F, 14, 0}, Lane{-1, 0, 14, 3}}) {
        h.set_ram8(ram::stage_params.at(6), u8(c.lane));
        // The routine reaches map slot 12 through object slot 5; no argument is pushed.
        h.set_ram8(u16(ram::obj_map_slot + 5), 12);
        h.set_ram16(ram::map_slot_desc.at(12), u16(0x8100 | c.column));
        h.set_ram16(ram::view_window.at(3), c.view);
        T.r[6] = 0x0F00;
        T.r[3] = 0x3333;
        ASSERT_TRUE(h.call(0xDDFE).finished);
        EXPECT_EQ(T.r[0], c.want) << int(c.lane) << " " << int(c.column);
        EXPECT_EQ(T.r[3], 0x3333);
    }
}

}  // namespace
