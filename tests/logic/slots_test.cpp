// Object slots: reset, allocation from the main program and from the vertical blank, the held
// object's return, the chaser's placement and send-off, and the event counters.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

// Calls the object-slot routines by address and checks the slot arrays and control bytes they
// leave in RAM. The call() helper pushes the arguments, runs a routine, drops the arguments again
// and returns R0. Each test fills the flag, hold or chaser bytes first, since these decide whether
// a routine acts at all. Several tests make a second call on the RAM left by the first, so the
// order of calls inside them matters.
class Slots : public testing::Test {
protected:
    LogicHarness h;
    void SetUp() override {
        T.r[6] = 0x0F00;
        h.select_banks(0x3800, 0x3C00);
    }
    u16 call(u16 routine, std::initializer_list<u16> args = {}) {
        h.push_args(args);
        T.r[1] = 0x1111;
        EXPECT_TRUE(h.call(routine).finished);
        // The arguments are still on the stack after the return; setting R6 back drops them, so
        // repeated calls start from the same place.
        T.r[6] = 0x0F00;
        EXPECT_EQ(T.r[1], 0x1111);
        return T.r[0];
    }
};

TEST_F(Slots, ResetKeepsTheListBitsAndThePosition) {
    const int s = 9;
    h.set_ram8(u16(ram::obj_type + s), 5);
    // All bits are set so that the ones reset clears can be read off: 0xFF to 0x67 drops 0x98, and
    // 0xFF to 0xBF in obj_flags2 drops 0x40.
    h.set_ram8(u16(ram::obj_flags + s), 0xFF);
    h.set_ram8(u16(ram::obj_flags2 + s), 0xFF);
    h.set_ram16(ram::obj_x.at(s), 0x1234);
    h.set_ram16(ram::obj_vx.at(s), 7);
    h.set_ram16(ram::obj_shape.at(s), 0x6000);
    h.set_ram8(u16(ram::obj_frame + s), 3);
    EXPECT_EQ(call(0xB56E, {s}), s);
    EXPECT_EQ(h.ram8(u16(ram::obj_type + s)), 0);
    EXPECT_EQ(h.ram8(u16(ram::obj_flags + s)), 0x67);
    EXPECT_EQ(h.ram8(u16(ram::obj_flags2 + s)), 0xBF);
    EXPECT_EQ(h.ram16(ram::obj_screen_x.at(s)), 0x9000);
    EXPECT_EQ(h.ram16(ram::obj_dy.at(s)), 0x8200);
    EXPECT_EQ(h.ram16(ram::obj_vx.at(s)), 0);
    EXPECT_EQ(h.ram16(ram::obj_shape.at(s)), 0);
    EXPECT_EQ(h.ram8(u16(ram::obj_frame + s)), 0);
    EXPECT_EQ(h.ram16(ram::obj_x.at(s)), 0x1234) << "position kept";
}

TEST_F(Slots, AllocationOrder) {
    // The scan starts at slot 8, so with 8 to 11 in use the first free one is 12. Its 0x55 in
    // obj_flags2 must be replaced by 4, not merged with it.
    for (int s = 8; s <= 11; ++s) h.set_ram8(u16(ram::obj_flags + s), 0x80);
    h.set_ram8(u16(ram::obj_flags + 13), 0x02);  // reset but still in list 0
    h.set_ram8(u16(ram::obj_flags2 + 12), 0x55);
    EXPECT_EQ(call(0xB5B8), 12);
    EXPECT_EQ(h.ram8(ram::alloc_slot), 12);
    EXPECT_EQ(h.ram8(u16(ram::obj_flags2 + 12)), 4);
    // From the vertical-blank work, the slot the main program announced is skipped, and so is
    // a slot still linked.
    h.set_ram8(ram::vblank_busy, 1);
    EXPECT_EQ(call(0xB5B8), 14);
    EXPECT_EQ(h.ram8(ram::alloc_slot), 12);
    // A full table: no slot, nothing changed.
    h.set_ram8(ram::vblank_busy, 0);
    for (int s = 8; s < 32; ++s) h.set_ram8(u16(ram::obj_flags + s), 0x80);
    // The scan ends at index 32, where this byte would be read as the flags of a free slot. With 0
    // in it, the result must still be 0xFFFF.
    h.set_ram8(u16(ram::obj_flags2), 0x00);  // 0x04B0: the byte after obj_flags
    const auto before = h.state();
    EXPECT_EQ(call(0xB5B8), 0xFFFF);
    testsupport::Ignore ignore;
    ignore.registers = 0x1FF;
    // alloc_slot is left out of the comparison because it does change, and is checked by itself
    // below.
    ignore.ram = {{ram::alloc_slot, ram::alloc_slot}};
    EXPECT_EQ(testsupport::differences(before, h.state(), ignore), std::vector<std::string>{});
    EXPECT_EQ(h.ram8(ram::alloc_slot), 32) << "the index the scan stopped at";
}

TEST_F(Slots, HeldObjectReturns) {
    const int s = 10;
    h.set_ram8(ram::hold_slot, s);
    h.set_ram8(ram::hold_timer, 1);
    h.set_ram16(ram::hold_vx, 0x0101);
    h.set_ram16(ram::hold_vy, 0x0202);
    h.set_ram16(ram::hold_anim, 0x0303);
    h.set_ram16(ram::hold_shape, 0x0404);
    h.set_ram16(ram::hold_info, 0x0505);
    h.set_ram8(ram::hold_frame, 6);
    // Reset meanwhile (bit 0x40 clear): nothing comes back.
    call(0x4F42);
    EXPECT_EQ(h.ram8(ram::hold_slot), s);
    EXPECT_EQ(h.ram16(ram::obj_vx.at(s)), 0);
    // Bit 0x40 marks the slot as still held. The return clears it, 0x44 to 0x04, and adds 0x18 to
    // obj_flags, 0x80 to 0x98.
    h.set_ram8(u16(ram::obj_flags2 + s), 0x44);
    h.set_ram8(u16(ram::obj_flags + s), 0x80);
    call(0x4F42);
    EXPECT_EQ(h.ram8(ram::hold_slot), 0xFF);
    EXPECT_EQ(h.ram8(ram::hold_timer), 0);
    EXPECT_EQ(h.ram16(ram::obj_vx.at(s)), 0x0101);
    EXPECT_EQ(h.ram16(ram::obj_vy.at(s)), 0x0202);
    EXPECT_EQ(h.ram16(ram::obj_anim.at(s)), 0x0303);
    EXPECT_EQ(h.ram16(ram::obj_shape.at(s)), 0x0404);
    EXPECT_EQ(h.ram16(ram::obj_info.at(s)), 0x0505);
    EXPECT_EQ(h.ram8(u16(ram::obj_frame + s)), 6);
    EXPECT_EQ(h.ram8(u16(ram::obj_flags + s)), 0x98);
    EXPECT_EQ(h.ram8(u16(ram::obj_flags2 + s)), 0x04);
}

TEST_F(Slots, ChaserPlacement) {
    h.set_ram16(ram::scroll_x, 0x2000);
    h.set_ram16(ram::scroll_y, 0x0400);
    struct Case { s16 vx, vy; u16 x, y; };
    // Only the sign of slot 0's velocity counts, and zero goes with positive. With scroll_x
    // 0x2000, x is 0xAE00 for -1 and 0x1200 for 0 or 1; with scroll_y 0x0400, y is 0x6A00 or
    // 0x0E00.
    for (Case c : {Case{-1, -1, 0xAE00, 0x6A00}, Case{1, 1, 0x1200, 0x0E00}, Case{0, -5, 0x1200, 0x6A00}}) {
        h.set_ram16(ram::obj_vx, u16(c.vx));
        h.set_ram16(ram::obj_vy, u16(c.vy));
        EXPECT_EQ(call(0xE0C2), c.y);
        EXPECT_EQ(h.ram16(ram::obj_x.at(7)), c.x) << c.vx;
        EXPECT_EQ(h.ram16(ram::obj_y.at(7)), c.y) << c.vy;
    }
}

TEST_F(Slots, ChaserSentAwayAndRemoved) {
    std::vector<std::string> log;
    h.stand_in("A7", 0x4F98, [] { T.r[0] = 3; });
    h.stand_in_args("F", 0xE13A, [&](const logic::Args& a) {
        std::string s = "motion";
        // Arguments start at sp + 2, above the return address, one word each.
        for (int k = 0; k < 4; ++k) s += " " + std::to_string(t11rt::rw(u16(a.sp + 2 + 2 * k)));
        log.push_back(s);
        return T.r[0];
    });
    h.stand_in_args("F", 0xCF5E, [&](const logic::Args& a) {
        log.push_back("remove " + std::to_string(t11rt::rw(u16(a.sp + 2))));
        // Leaves other banks behind on purpose, so the checks for 0x3800 and 0x3C00 below show
        // that the caller restores them.
        h.select_banks(0x0000, 0x0400);  // the remover pages itself
        return T.r[0];
    });
    h.select_banks(0x3800, 0x3C00);
    call(0x50C8);
    call(0xE106);
    EXPECT_TRUE(log.empty()) << "no swarm out";
    h.set_ram8(u16(ram::obj_type + 7), 9);
    // This is the number handed to the remover: 0x85 is the 133 in the log.
    h.set_ram8(u16(ram::obj_map_slot + 7), 0x85);
    call(0x50C8);
    T.r[2] = 0x2222;
    call(0xE106);
    EXPECT_EQ(T.r[2], 0x2222);
    EXPECT_EQ(log, (std::vector<std::string>{"motion 0 0 2 11", "remove 133"}));
    EXPECT_EQ(h.ram16(ram::chaser_countdown), 250);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x3800));
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x3C00));
    ASSERT_TRUE(h.call(0xE02E).finished);
    EXPECT_EQ(h.ram16(ram::chaser_countdown), 120);
}

TEST_F(Slots, EventCounters) {
    // Starts just below the sign change: the two events of kind 3 take it from 0x7F through 0x80
    // to 0x81. On the last one 0x80 is sign-extended to 0xFF80, and adding 1 gives the 0xFF81 in
    // R0.
    h.set_ram8(ram::event_total, 0x7F);
    for (u16 kind : {u16(0), u16(3), u16(3)}) {
        h.push_args({kind});
        ASSERT_TRUE(h.call(0xD348).finished);
        T.r[6] = 0x0F00;
    }
    EXPECT_EQ(h.ram8(u16(ram::event_counts + 3)), 2);
    EXPECT_EQ(h.ram8(ram::event_total), 0x81);
    EXPECT_EQ(T.r[0], 0xFF81) << "the sign-extended byte + 1";
    EXPECT_EQ(h.ram8(ram::event_counts), 0) << "kind 0 counts nothing";
}

}  // namespace
