// Core services: the node pool, the YM2151 busy wait and its time-out, the EEPROM write
// delay and the arithmetic helpers of the EEPROM code.
#include "program_fixture.h"

namespace {

using namespace soundtest;

u16 node_at(int n) { return static_cast<u16>(ram::node_pool + 4 * (n - 1)); }

class Core : public Routines {
protected:
    // The free list as node numbers, at most `limit` of them.
    std::vector<int> free_list(int limit = 200) {
        std::vector<int> out;
        for (int n = mem(ram::free_node); n && static_cast<int>(out.size()) < limit; n = mem(node_at(n)))
            out.push_back(n);
        return out;
    }
};

TEST_F(Core, NodeListLinksAllNodesAndEndsWithTheLast) {
    std::fill(std::begin(h.board().sound_ram) + 0x0815, std::begin(h.board().sound_ram) + 0x0B01, 0xEE);
    call(at::node_list);
    EXPECT_EQ(mem(ram::free_node), 1);
    EXPECT_EQ(mem(0x0815), 2);
    EXPECT_EQ(mem(0x0AFD), 0);  // node 187
    EXPECT_EQ(S.y, 0);
    std::vector<int> list = free_list();
    ASSERT_EQ(list.size(), 187u);
    for (int k = 0; k < 187; ++k) EXPECT_EQ(list[k], k + 1);
    EXPECT_EQ(mem(0x0816), 0xEE);  // bytes 1-3 are left to the owners
}

TEST_F(Core, NodeAddrGivesTheNodesAddress) {
    struct Case {
        u8 n;
        u16 addr;
    };
    for (Case c : {Case{1, 0x0815}, Case{65, 0x0915}, Case{187, 0x0AFD}}) {
        S.a = c.n;
        S.y = 9;
        call(at::node_addr);
        EXPECT_EQ(h.board().sound_ram[ram::node_pointer] | h.board().sound_ram[ram::node_pointer + 1] << 8,
                  c.addr);
        EXPECT_EQ(S.a, c.n);
        EXPECT_EQ(S.y, 0);
        EXPECT_EQ(mem(ram::work_pointer), c.n - 1);
        EXPECT_FALSE(S.p & s65rt::P_Z);
    }
}

TEST_F(Core, NodeTakeKeepsTheLastFreeNode) {
    call(at::node_list);
    call(at::node_take);
    EXPECT_EQ(S.a, 1);
    EXPECT_FALSE(S.p & s65rt::P_Z);
    EXPECT_EQ(mem(ram::free_node), 2);
    EXPECT_EQ(mem(ram::node_pointer), 0x15);
    mem(ram::free_node) = 187;
    call(at::node_take);
    EXPECT_EQ(S.a, 0);
    EXPECT_TRUE(S.p & s65rt::P_Z);
    EXPECT_EQ(mem(ram::free_node), 187);
}

TEST_F(Core, NodeFreeReturnsRepeatsThenCallsToTheFront) {
    call(at::node_list);
    // Repeat chain 5 -> 9 and call chain 12 of slot 6; the free list starts at 40.
    mem(ram::free_node) = 40;
    mem(ram::slot_repeat_stack + 6) = 5;
    mem(node_at(5)) = 9;
    mem(node_at(9)) = 0;
    mem(ram::slot_call_stack + 6) = 12;
    mem(node_at(12)) = 0;
    S.x = 6;
    S.y = 0x33;
    call(at::node_free);
    EXPECT_EQ(free_list(5), (std::vector<int>{12, 9, 5, 40, 41}));
    EXPECT_EQ(mem(ram::slot_repeat_stack + 6), 0);
    EXPECT_EQ(mem(ram::slot_call_stack + 6), 0);
    EXPECT_EQ(S.x, 6);
    EXPECT_EQ(S.y, 0x33);
    EXPECT_EQ(S.a, 0x33);
}

TEST_F(Core, WaitYmPollsFourteenCyclesAndGivesUpAfter255) {
    // A chip that never stops being busy: the wait times out and marks it dead.
    h.board().chips->ym->busy_end = ~u64(0) >> 1;
    S.a = 0x5C;
    auto r = call(at::wait_ym);
    // 12 cycles before the loop, 254 busy polls of 14 (the branch back crosses a page), the
    // last one of 12, the dead marks 11, PLA and RTS 10.
    EXPECT_EQ(r.cycles, 12 + 254 * 14 + 12 + 11 + 10);
    EXPECT_EQ(mem(ram::ym_dead), 0xFF);
    EXPECT_EQ(mem(ram::sound_status) & 0x02, 0x02);
    EXPECT_EQ(S.a, 0x5C);
    // Dead: at once (the BMI crosses a page).
    r = call(at::wait_ym);
    EXPECT_EQ(r.cycles, 3 + 4 + 6);
    // A chip that is not busy: one poll.
    mem(ram::ym_dead) = 0;
    h.board().chips->ym->busy_end = 0;
    r = call(at::wait_ym);
    EXPECT_EQ(r.cycles, 12 + 7 + 10);
}

TEST_F(Core, DelayTakesItsCyclesAndKeepsAAndX) {
    S.a = 0x12;
    S.x = 0x34;
    auto r = call(at::delay);
    EXPECT_EQ(r.cycles, 30197);
    EXPECT_EQ(S.a, 0x12);
    EXPECT_EQ(S.x, 0x34);
}

TEST_F(Core, StoreAndDelayWritesTheEepromAndTheScoreTable) {
    S.a = 0x9C;
    S.y = 5;
    auto r = call(at::store_and_delay);
    EXPECT_EQ(h.board().eeprom[0x165], 0x9C);
    EXPECT_EQ(mem(ram::score_table + 5), 0x9C);
    EXPECT_EQ(S.y, 6);
    EXPECT_EQ(r.cycles, 5 + 5 + 2 + 6 + 30197 + 6);
}

TEST_F(Core, ArithmeticHelpers) {
    struct Case {
        u8 in, out;
    };
    for (Case c : {Case{0, 0}, Case{7, 70}, Case{25, 250}, Case{33, 75}}) {
        S.a = c.in;
        S.p = 0x25;  // the carry must not leak in
        call(at::times10);
        EXPECT_EQ(S.a, c.out) << int(c.in);
    }
    struct Slot {
        u8 slot;
        u16 addr;
    };
    for (Slot c : {Slot{0, 0x1000}, Slot{21, 0x1150}, Slot{0x45, 0x1050}, Slot{0x3F, 0x13F0}}) {
        S.a = c.slot;
        call(at::ptr_1000);
        EXPECT_EQ(mem(ram::slot_pointer) | mem(ram::slot_pointer + 1) << 8, c.addr) << int(c.slot);
    }
    for (Case c : {Case{21, 0}, Case{5, 6}, Case{0, 1}}) {
        mem(ram::free_slot_cursor) = c.in;
        call(at::count_8c);
        EXPECT_EQ(mem(ram::free_slot_cursor), c.out);
        EXPECT_EQ(S.a, c.out);
    }
}

}  // namespace
