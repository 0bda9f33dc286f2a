// Park gates: the gate and shop area of the view, opening a gate, a door's animation and the
// mask of open parks.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 A7 = 0x3800, B3 = 0x3C00, TYPES = 0x0400;

class Gates : public testing::Test {
protected:
    LogicHarness h;
    std::vector<std::pair<u16, u16>> searches;  // (argument 0, argument 1) of each search
    s16 found = -1;
    std::vector<u8> queued;

    void SetUp() override {
        // Bit masks 1 << k, from which a gate number becomes its bit in gates_open.
        for (u8 k = 0; k < 8; ++k) h.image.fixed8(u16(0xFC74 + k), u8(1 << k));
        auto search = [this](const logic::Args& a) {
            // The return address sits at SP, so argument 0 is at SP+2 and argument 1 at SP+4.
            searches.push_back({t11rt::rw(u16(a.sp + 2)), t11rt::rw(u16(a.sp + 4))});
            return u16(found);
        };
        h.stand_in_args("F", 0xCDD0, search);
        h.stand_in_args("F", 0xCDFA, search);
        h.stand_in_args("F", 0x8E78, [this](const logic::Args& a) {
            queued.push_back(u8(t11rt::rw(u16(a.sp + 2))));
            return T.r[0];
        });
        h.select_banks(A7, B3);
        T.r[6] = 0x0F00;
    }
    u16 at_view(u16 routine, s16 x, s16 y) {
        h.set_ram16(ram::view_window, u16(x));
        h.set_ram16(ram::view_window.at(2), u16(y));
        EXPECT_TRUE(h.call(routine).finished);
        return T.r[0];
    }
    void call2(u16 routine, u16 arg1, u16 arg0) {
        // Distinct values in R1 to R3 expose a routine that fails to restore them.
        for (int r = 1; r <= 3; ++r) T.r[r] = u16(0x1111 * r);
        h.push_args({arg1, arg0});
        ASSERT_TRUE(h.call(routine).finished);
        T.r[6] = 0x0F00;
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(T.r[r], u16(0x1111 * r));
        EXPECT_EQ(h.ram16(ram::bank_a_copy), A7);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), B3);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(A7));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(B3));
    }
};

TEST_F(Gates, GateAndAreaOfTheView) {
    struct Case { s16 x, y; u16 gate, area; };
    // Neighbouring cases straddle the limits: at y 4, x 176 gives gate 1 and 177 gate 2; at y -1,
    // x 256 gives area 2 and 257 area 3.
    for (Case c : {Case{176, 4, 1, 1}, Case{177, 4, 2, 1}, Case{176, 5, 3, 1}, Case{177, 5, 0, 1},
                   Case{80, 7, 3, 2}, Case{79, 7, 3, 0}, Case{256, -1, 2, 2}, Case{208, -1, 2, 1},
                   Case{257, -1, 2, 3}, Case{257, 100, 0, 3}, Case{100, 0, 1, 1}, Case{100, 6, 3, 1}}) {
        EXPECT_EQ(at_view(0x5360, c.x, c.y), c.gate) << c.x << " " << c.y;
        EXPECT_EQ(at_view(0x5326, c.x, c.y), c.area) << c.x << " " << c.y;
    }
}

TEST_F(Gates, OpeningAGate) {
    h.image.window_words(TYPES, 0x70E8, {0x0101, 0x0102, 0x0103, 0x0104});
    // Only the low bits number the object: 0xC5 must lead to obj_info entry 5.
    h.set_ram8(u16(ram::map_slot_type + 9), 0xC5);  // shown as object 5
    // Without a slot the sound is still queued and the gate bit still set (0x01 | 1 << 2 = 0x05),
    // but the object stays untouched.
    for (s16 slot : {s16(9), s16(-1)}) {
        found = slot;
        searches.clear();
        queued.clear();
        h.set_ram8(ram::gates_open, 0x01);
        h.set_ram16(ram::obj_info.at(5), 0);
        call2(0xDA02, 0, 2);
        EXPECT_EQ(queued, std::vector<u8>{0x62});
        // Word 2 of the table, 0x0103, is searched for with bit 15 set.
        EXPECT_EQ(searches, (std::vector<std::pair<u16, u16>>{{0xFFFF, 0x8103}}));
        EXPECT_EQ(h.ram8(ram::gates_open), 0x05);
        EXPECT_EQ(h.ram16(ram::obj_info.at(5)), slot >= 0 ? 1 : 0);
    }
}

TEST_F(Gates, DoorAnimation) {
    h.image.window_words(TYPES, 0x70AC, {0, 0, 0, 0, 0, 0x0206});
    for (int i = 0; i < 16; ++i) {
        h.image.window16(0x0000, u16(0x5B8C + 2 * i), u16(0xA000 + i));
        h.image.window16(0x0000, u16(0x5BAC + 2 * i), u16(0xB000 + i));
    }
    h.set_ram8(u16(ram::map_slot_type + 20), 0x47);  // shown as object 7
    int randoms = 0;
    u16 random = 0;
    h.stand_in("F", 0x9152, [&] {
        ++randoms;
        T.r[0] = random;
    });
    struct Case { s16 slot; u16 table; u16 random; u16 anim; int randoms; };
    // Argument 0 picks the list, zero for the A000 words and 5 for the B000 ones. Bit 0 of the
    // random number adds 8 to index 5, so 0x11 gives entry 13, 0xA00D. Without a slot no random
    // number is drawn.
    for (Case c : {Case{20, 0, 0x10, 0xA005, 1}, Case{20, 0, 0x11, 0xA00D, 1},
                   Case{20, 5, 0x00, 0xB005, 1}, Case{-1, 0, 0x00, 0x7777, 0}}) {
        found = c.slot;
        random = c.random;
        randoms = 0;
        searches.clear();
        h.set_ram16(ram::obj_anim.at(7), 0x7777);
        call2(0xD97C, 5, c.table);
        EXPECT_EQ(searches, (std::vector<std::pair<u16, u16>>{{0xFFFF, 0x8206}}));
        EXPECT_EQ(h.ram16(ram::obj_anim.at(7)), c.anim) << c.table << " " << c.random;
        EXPECT_EQ(randoms, c.randoms);
    }
}

TEST_F(Gates, OpenParks) {
    struct Case { u8 bits, mode, left_out; u16 mask; };
    // Mode 1 opens all four parks but left_out, then adds the flow bits: 0x0F without bit 2 is
    // 0x0B, and bits 0x04 restore 0x0F. In mode 0 only the low four flow bits count, so 0xF0 gives
    // 0.
    for (Case c : {Case{0x00, 1, 2, 0x0B}, Case{0x04, 1, 2, 0x0F}, Case{0x05, 0, 2, 0x05},
                   Case{0xF0, 0, 0, 0x00}, Case{0x00, 2, 2, 0x00}}) {
        h.set_ram8(ram::flow_park_bits, c.bits);
        h.set_ram8(ram::flow_mode, c.mode);
        h.set_ram8(ram::parks_state, c.left_out);
        T.r[1] = 0x1111;
        T.r[2] = 0x2222;
        ASSERT_TRUE(h.call(0xE6FE).finished);
        EXPECT_EQ(T.r[0], c.mask) << int(c.bits) << " " << int(c.mode);
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[2], 0x2222);
    }
}

}  // namespace
