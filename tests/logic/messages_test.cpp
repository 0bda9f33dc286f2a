// The message stack and the text list: queuing with the two bit stacks, a full stack, and the
// flush of listed message boxes and tile blocks.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 QUEUE_MESSAGE = 0xA974, FLUSH_TEXT_LIST = 0xA8FE;

class Messages : public testing::Test {
protected:
    LogicHarness h;
    std::vector<std::string> erased;
    void SetUp() override {
        T.r[6] = 0x0F00;
        h.stand_in_args("A7", 0x4D30, [this](const logic::Args& a) {
            erased.push_back("box " + std::to_string(t11rt::rw(u16(a.sp + 2))) + " " +
                             std::to_string(t11rt::rw(u16(a.sp + 4))));
            return T.r[0];
        });
        h.stand_in_args("F", 0xEAD4, [this](const logic::Args& a) {
            erased.push_back("tiles " + std::to_string(t11rt::rw(u16(a.sp + 2))) + " " +
                             std::to_string(t11rt::rw(u16(a.sp + 4))));
            return T.r[0];
        });
    }
    // Passes three words on the stack and checks that R1 survives. R6 is put back at the end so
    // that repeated calls within one test start from the same stack.
    void queue(u16 script, u16 time, u16 erase) {
        h.push_args({script, time, erase});
        T.r[1] = 0x1111;
        // Starts at priority 7, so the zero expected afterwards shows that the routine lowers the
        // priority rather than restoring the caller's.
        T.psw = 0xE0;
        ASSERT_TRUE(h.call(QUEUE_MESSAGE).finished);
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.psw & 0xE0, 0) << "priority 0 whatever it was";
        T.r[6] = 0x0F00;
    }
};

TEST_F(Messages, QueuedMessagesStackUpToThree) {
    h.set_ram16(ram::text_table, 0x5AC8);
    queue(0x6100, 90, 1);
    EXPECT_EQ(h.ram8(ram::queued_count), 1);
    EXPECT_EQ(h.ram16(ram::queued_script.at(1)), 0x6100);
    EXPECT_EQ(h.ram16(ram::queued_time.at(1)), 90);
    EXPECT_EQ(h.ram8(ram::queued_flush_bits), 1);
    EXPECT_EQ(h.ram8(ram::queued_table_bits), 0);
    // With this table each queued message shifts in a 1 table bit; 0x5AC8 gave 0.
    h.set_ram16(ram::text_table, 0x5CD2);
    queue(0x6200, 80, 0);
    queue(0x6300, 70, 1);
    queue(0x6400, 60, 1);  // replaces the third
    EXPECT_EQ(h.ram8(ram::queued_count), 3);
    EXPECT_EQ(h.ram16(ram::queued_script.at(0)), 0) << "entry 0 is never written";
    EXPECT_EQ(h.ram16(ram::queued_script.at(2)), 0x6200);
    EXPECT_EQ(h.ram16(ram::queued_script.at(3)), 0x6400);
    EXPECT_EQ(h.ram16(ram::queued_time.at(3)), 60);
    // The newest message is in bit 0. Erase values 1, 0, 1, 1 give 1, 10, 101, 1011: the fourth
    // call shifts the bits although the count stays at 3.
    EXPECT_EQ(h.ram8(ram::queued_flush_bits), 0b1011) << "four bits for three entries";
    EXPECT_EQ(h.ram8(ram::queued_table_bits), 0b0111);
}

TEST_F(Messages, FlushErasesEveryListedBox) {
    // Scripts in page B6: a message box (first word below 0x4000 as signed) and a tile block.
    h.image.window16(0x2800, 0x6100, 0x8104);
    h.image.window16(0x2800, 0x6200, 0x4A00);
    h.set_ram16(ram::text_list.at(0), 0x6100);
    h.set_ram16(ram::text_list.at(1), 0x6200);
    h.set_ram16(ram::text_list_expiry.at(0), 123);
    // Index of the last entry, so 1 means two entries and 0xFF an empty list.
    h.set_ram8(ram::text_list_last, 1);
    // Neither bank is the scripts' 0x2800, so the flush has to switch banks to read them and then
    // restore both.
    h.select_banks(0x1800, 0x1C00);
    for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x1111 * r);
    ASSERT_TRUE(h.call(FLUSH_TEXT_LIST).finished);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x1111 * r)) << r;
    // A box is erased by its script address (24832 is 0x6100), tiles by the script's first word
    // (18944 is 0x4A00).
    EXPECT_EQ(erased, (std::vector<std::string>{"box 1 24832", "tiles 1 18944"}));
    EXPECT_EQ(h.ram8(ram::text_list_last), 0xFF);
    EXPECT_EQ(h.ram16(ram::text_list.at(1)), 0x6200) << "the list words stay";
    EXPECT_EQ(h.ram16(ram::text_list_expiry.at(0)), 123);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1800);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x1C00);
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x1800));
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x1C00));
    // An empty list: nothing erased.
    erased.clear();
    // Relies on the 0xFF left by the first flush; the old list words are still there and must be
    // ignored.
    ASSERT_TRUE(h.call(FLUSH_TEXT_LIST).finished);
    EXPECT_TRUE(erased.empty());
}

}  // namespace
