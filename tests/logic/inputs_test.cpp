// Inputs, scroll registers, tile banks, the random pool and the town bitmap bit; the gameplay
// set's vertical blank and its frame work.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
using testsupport::MainOptions;
namespace ram = logic::ram;

// Entry addresses that the Inputs_ tests call directly, after putting their operands in RAM,
// registers or on the stack. TOWN_ALT_CELL_BIT is read through a bank window, so its test selects
// the pages first; the others are called without choosing a page.
constexpr u16 READ_INPUT_EDGES = 0x80A4, LOAD_SCROLL = 0x8036, SET_TILE_BANK = 0xEEE6;
constexpr u16 NEXT_RANDOM = 0x9152, TOWN_ALT_CELL_BIT = 0x4894;

class Inputs_ : public testing::Test {
protected:
    LogicHarness h;
    // R6 is the stack pointer of the emulated CPU. The routines return through the stack and some
    // save registers there, so it needs a valid address before the first call.
    void SetUp() override { T.r[6] = 0x0F00; }
};

TEST_F(Inputs_, SwitchesNeedTwoReadingsInARow) {
    // Readings of the kick button, frame by frame, and input_bits bit 7 after each.
    struct Case { std::vector<u8> presses; std::vector<int> bit7; };
    // A level counts only when two successive readings agree. Alternating 1, 0, 1, 0 never sets
    // bit 7; 1, 1, 1, 0, 0 sets it at the second 1 and clears it at the second 0; in the third
    // case the single 0 between presses is ignored.
    for (const Case& c : {Case{{1, 0, 1, 0}, {0, 0, 0, 0}}, Case{{1, 1, 1, 0, 0}, {0, 1, 1, 1, 0}},
                          Case{{1, 1, 0, 1, 0, 0}, {0, 1, 1, 1, 1, 0}}}) {
        h.set_ram8(ram::input_bits, 0);
        h.set_ram8(ram::input_raw_prev, 0);
        std::vector<int> got;
        // Starts at 0 to match the input_bits cleared above. After each call it holds the previous
        // frame's bits, so bits ^ before is the change mask the routine must leave in the low byte
        // of R0.
        u8 before = 0;
        for (u8 p : c.presses) {
            h.board().inputs.button1 = p;
            ASSERT_TRUE(h.call(READ_INPUT_EDGES).finished);
            const u8 bits = h.ram8(ram::input_bits);
            got.push_back(bits >> 7);
            EXPECT_EQ(u8(T.r[0]), u8(bits ^ before)) << "R0: the bits that changed";
            before = bits;
        }
        EXPECT_EQ(got, c.bit7);
    }
    // The latch bits follow, inverted; bits 1 and 3 stay 0.
    EXPECT_EQ(h.ram8(ram::input_bits) & 0x3A, 0x30);
}

TEST_F(Inputs_, ScrollRegistersTakeThisFramesScroll) {
    h.set_ram16(ram::scroll_x, 0x1234);
    h.set_ram16(ram::tile_bank_a, 5);
    h.set_ram16(ram::scroll_y, 0x0041);
    h.set_ram16(ram::tile_bank_b, 3);
    h.set_ram16(ram::next_scroll_x, 0x7777);
    h.set_ram16(ram::next_scroll_y, 0x8888);
    auto run = h.call(LOAD_SCROLL);
    // The registers must get the old scroll, not the 0x7777 and 0x8888 waiting in the next_ words,
    // so the copy has to come after the load. Here the high byte 0x12 of scroll_x is joined with
    // bank 5.
    EXPECT_EQ(h.board().hscroll, 0x1205);
    // R0 still holds the vertical word: 0x0041 with bank 3 merged in gives 0x0043, and the
    // immediate BIS adds 0x0010, making 0x0053.
    EXPECT_EQ(T.r[0], 0x0053);
    EXPECT_EQ(h.ram16(ram::scroll_x), 0x7777);
    EXPECT_EQ(h.ram16(ram::scroll_y), 0x8888);
    // MOV @#,R0 24; BIC 18; BIS @#,R0 24; (BIS #,R0 18); MOV R0,@# 27; two MOV @#,@# 39; RTS.
    EXPECT_EQ(run.cycles, (24 + 18 + 24 + 27) + (24 + 18 + 24 + 18 + 27) + 2 * 39 + 21);
}

TEST_F(Inputs_, TileBankChangesReloadBothTerrainOffsets) {
    std::vector<u16> table(16);
    // Each entry encodes its own index, so a wrong lookup shows which bank was read: bank 5 gives
    // 0x0510, bank 3 gives 0x0310.
    for (u16 k = 0; k < 16; ++k) table[k] = u16(0x0100 * k + 0x10);
    h.image.fixed_words(0xFED2, table);
    h.image.fixed16(0xFED2 - 2, 0xBEEF);  // the word before, for bank -1
    struct Case { u16 arg; u16 bank_a; u16 terrain_b; u16 bank_b; bool changed; };
    // The bank is the argument shifted right by three with its sign kept: 0x28 and 0x2F both give
    // 5, 0x18 gives 3, and 0xFFF8, which is -8, gives -1. The second case is unchanged because
    // terrain_bank_b already holds 0x0510, the entry for bank 5.
    for (Case c : {Case{0x28, 2, 0, 5, true}, Case{0x2F, 7, 0x0510, 5, false},
                   Case{0x18, 7, 0x0510, 3, true}, Case{0xFFF8, 1, 0, 0xFFFF, true}}) {
        h.set_ram16(ram::tile_bank_a, c.bank_a);
        h.set_ram16(ram::terrain_bank_b, c.terrain_b);
        h.set_ram16(ram::terrain_bank_a, 0x4444);
        h.set_ram16(ram::zone_cursor.at(2), 0);
        T.r[0] = 0x9999;
        T.r[1] = 0x1111;
        h.push_args({c.arg});
        ASSERT_TRUE(h.call(SET_TILE_BANK).finished);
        // The argument was pushed on the stack, so R6 is set back and each case starts from the
        // same stack top.
        T.r[6] = 0x0F00;
        EXPECT_EQ(h.ram16(ram::tile_bank_b), c.bank_b) << c.arg;
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(h.ram16(ram::zone_cursor.at(2)), c.changed ? 1 : 0) << c.arg;
        // Bank -1 reads the word just before the table. It is handled apart because 0xFFFF would
        // index far outside the 16-element vector.
        const u16 want_b = c.bank_b == 0xFFFF ? 0xBEEF : table[c.bank_b];
        EXPECT_EQ(h.ram16(ram::terrain_bank_b), c.changed ? want_b : c.terrain_b) << c.arg;
        EXPECT_EQ(h.ram16(ram::terrain_bank_a), c.changed ? table[c.bank_a] : 0x4444) << c.arg;
        // After a change R0 is left as the byte offset of bank A's entry, twice the bank number
        // because entries are words. With no change R0 keeps the marker 0x9999.
        EXPECT_EQ(T.r[0], c.changed ? 2 * c.bank_a : 0x9999) << c.arg;
    }
}

TEST_F(Inputs_, RandomPoolIsReadInOrderAndWraps) {
    for (u16 k = 0; k < 32; ++k) h.set_ram8(u16(ram::random_pool + k), u8(0xA0 + k));
    h.set_ram8(ram::random_read, 30);
    h.set_ram8(ram::random_fill, 0x17);
    std::vector<u16> got;
    T.r[1] = 0x8001;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(h.call(NEXT_RANDOM).finished);
        got.push_back(T.r[0]);
    }
    // The index advances before the read: from 30 the first byte comes from slot 31, then it wraps
    // to slots 0 and 1. Slot 31 holds 0xBF, and R0 must be 0x00BF, with no sign extension into the
    // high byte.
    EXPECT_EQ(got, (std::vector<u16>{0xBF, 0xA0, 0xA1}));
    EXPECT_EQ(h.ram8(ram::random_read), 1);
    EXPECT_EQ(h.ram8(ram::random_fill), 0x17);
    EXPECT_EQ(T.r[1], 0x8001);
    EXPECT_EQ(T.psw & 0x0F, t11rt::PSW_N) << "the flags of the popped R1";
}

TEST_F(Inputs_, TownBitmapBitOfTheBlockBeingDrawn) {
    for (u8 k = 0; k < 8; ++k) h.image.fixed8(u16(0xFC74 + k), u8(1 << k));
    h.select_banks(0x1800, 0x2C00);
    struct Case { u8 level; u16 cursor; u16 cell; u8 bit; };
    // Half the cursor is a bit number: its low three bits pick the mask and the rest picks a byte
    // counted from 0x7EFE. For 0x0186, half is 195, which is 24 * 8 + 3, giving cell 0x7F16 and
    // mask 0x08. On level 1 the markers 0x5555 and 0x55 must survive.
    for (Case c : {Case{0, 0x0190, 0x7F17, 0x01}, Case{0, 0x0186, 0x7F16, 0x08},
                   Case{0, 0x01A2, 0x7F18, 0x02}, Case{1, 0x0190, 0x5555, 0x55}}) {
        h.set_ram8(ram::level, c.level);
        h.set_ram16(ram::map_block_cursor, c.cursor);
        h.set_ram16(ram::town_cell, 0x5555);
        h.set_ram8(ram::town_cell_bit, 0x55);
        ASSERT_TRUE(h.call(TOWN_ALT_CELL_BIT).finished);
        EXPECT_EQ(h.ram16(ram::town_cell), c.cell) << c.cursor;
        EXPECT_EQ(h.ram8(ram::town_cell_bit), c.bit) << c.cursor;
    }
}

// The gameplay set's vertical blank with its frame work, callees standing in: a frame's work,
// the guard against a second one, the frozen half and the timers.
class GameplayFrame : public testing::Test {
protected:
    LogicHarness h;
    std::vector<std::pair<u16, int>> calls;  // callee, bank page of window A at entry

    void SetUp() override {
        const std::pair<const char*, u16> callees[] = {
            {"F", 0x8036}, {"B1", 0x7BBC}, {"F", 0xDD10}, {"B3", 0x7F52}, {"B3", 0x7A3A},
            {"A7", 0x4314}, {"A5", 0x454A}, {"F", 0x8D86}, {"A5", 0x5BD2}, {"F", 0x910C},
            {"F", 0xBC52}, {"F", 0xCB24}, {"B6", 0x7B82}, {"F", 0xA510}, {"B1", 0x7AA2},
            {"A7", 0x538E}, {"A7", 0x50F8}, {"F", 0xE036}};
        // The init capture a = a gives each lambda its own copy of the address; a structured
        // binding cannot be captured by name in C++17.
        for (auto [seg, a] : callees)
            h.stand_in(seg, a, [this, a = a] { calls.push_back({a, h.board().banks[0]}); });
        T.r[6] = 0x0F00;
        T.psw = 0;
    }
    std::vector<u16> called() const {
        std::vector<u16> out;
        for (auto& c : calls) out.push_back(c.first);
        return out;
    }
    // One vertical-blank interrupt taken at the first sync point of a short wait.
    MainOptions vblank() {
        // Writes the vector pair by hand, handler address then PSW, with 0xE0 for priority 7. This
        // helper changes RAM as well as building options, so in OneFramesWorkInOrder these bytes
        // change after the snapshot and are ignored there.
        h.set_ram16(0x4C, 0x84D4);
        h.set_ram16(0x4E, 0xE0);
        MainOptions o;
        o.budget = 1;
        o.irq_at_yield = 1;
        o.irq_lines = 0x8;
        return o;
    }
};

TEST_F(GameplayFrame, OneFramesWorkInOrder) {
    h.select_banks(0x1800, 0x2800);
    h.set_ram16(ram::video_page_copy, 2);
    h.board().video_page = 2;
    h.set_ram16(ram::text_cursor, 0x2468);
    h.set_ram16(ram::current_map_slot, 0x0011);
    h.set_ram16(ram::map_slot_ctl.at(4), 0x0B2B);
    h.set_ram8(ram::level, 0);
    h.set_ram8(ram::game_state, 0);
    h.set_ram16(ram::frame_count, 15);  // 16 after the count: the random pool's frame
    h.set_ram16(ram::state_timer, 3);
    h.set_ram8(ram::obj_type.at(4), 9);
    // The frame work changes the map-slot words and the cursor; all come back.
    h.stand_in("F", 0xA510, [this] {
        calls.push_back({0xA510, h.board().banks[0]});
        h.set_ram16(ram::current_map_slot, 0x7777);
        h.set_ram16(ram::map_slot_ctl.at(4), 0x7777);
        h.set_ram16(ram::text_cursor, 0x7777);
    });
    T.r[3] = 0x3333;
    const auto before = h.state();
    h.stand_in("F", 0x9E00, [] { logic::tick(0x9E02, 12); logic::tick(0x9E04, 12); });
    auto run = h.call(0x9E00, vblank());
    ASSERT_TRUE(run.finished);
    // The two callees missing from the list are 0xDD10 and 0x5BD2, which the level 4 test covers.
    EXPECT_EQ(called(), (std::vector<u16>{0x8036, 0x7BBC, 0x7F52, 0x7A3A, 0x4314, 0x454A, 0x8D86,
                                          0x910C, 0xBC52, 0xCB24, 0x7B82, 0xA510, 0x7AA2, 0x538E,
                                          0x50F8, 0xE036}));
    EXPECT_EQ(h.ram16(ram::frame_count), 16);
    EXPECT_EQ(h.ram8(ram::vblank_flag), 1);
    EXPECT_EQ(h.ram16(ram::state_timer), 2);
    EXPECT_EQ(h.ram8(ram::vblank_busy), 0);
    testsupport::Ignore ignore;
    ignore.registers = 1u << 7;
    ignore.ram = {{0x4C, 0x4F}};
    // Both ends of a range are included. Only words the frame is meant to change are listed, so
    // the map-slot words, the text cursor, the video page and every register but the PC must come
    // back.
    ignore.ram.insert(ignore.ram.end(), {{ram::frame_count, ram::frame_count + 1}, {ram::vblank_flag, ram::vblank_flag},
                  {ram::state_timer, ram::state_timer + 1}, {ram::map_check_index, ram::map_check_index + 1},
                  {ram::input_bits, ram::input_raw_prev}});
    EXPECT_EQ(testsupport::differences(before, h.state(), ignore), std::vector<std::string>{});
}

TEST_F(GameplayFrame, BusyFrozenAndQueryingFrames) {
    // A frame's work still running: the blank only counts.
    h.set_ram8(ram::vblank_busy, 1);
    h.stand_in("F", 0x9E00, [] { logic::tick(0x9E02, 12); logic::tick(0x9E04, 12); });
    ASSERT_TRUE(h.call(0x9E00, vblank()).finished);
    EXPECT_EQ(called(), std::vector<u16>{});
    EXPECT_EQ(h.ram16(ram::frame_count), 1);
    // Frozen, in attract mode, during a query: scroll, timers and inputs only; the attract
    // timer counts down to 0xFFFF and stays there.
    h.set_ram8(ram::vblank_busy, 0);
    h.set_ram8(ram::frozen, 1);
    h.set_ram8(ram::level, 2);
    h.set_ram8(ram::game_state, 4);
    h.set_ram8(ram::sound_query_busy, 1);
    h.set_ram16(ram::game_over_timer, 0);
    ASSERT_TRUE(h.call(0x9E00, vblank()).finished);
    EXPECT_EQ(called(), (std::vector<u16>{0x8036, 0x7BBC, 0x7A3A}));
    EXPECT_EQ(h.ram16(ram::game_over_timer), 0) << "frozen";
    h.set_ram8(ram::frozen, 0);
    calls.clear();
    // The first blank takes the timer from 0 to 0xFFFF; the second would give 0xFFFE if the count
    // did not stop there.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(h.call(0x9E00, vblank()).finished);
    EXPECT_EQ(h.ram16(ram::game_over_timer), 0xFFFF);
    EXPECT_EQ(h.count(0x538E), 0) << "no events in attract mode";
    EXPECT_EQ(h.count(0x8D86), 0) << "no stick read during a query";
}

// Level 4 flashes the text colours; without a time limit the state timer holds; every 32nd
// frame plays the town music.
TEST_F(GameplayFrame, LevelFourNoTimeLimitAndTheTownMusicFrame) {
    h.set_ram16(ram::frame_count, 31);
    h.set_ram8(ram::level, 4);
    h.set_ram16(ram::state_timer, 3);
    h.set_ram16(ram::no_time_limit, 1);
    h.stand_in("F", 0x9E00, [] { logic::tick(0x9E02, 12); logic::tick(0x9E04, 12); });
    ASSERT_TRUE(h.call(0x9E00, vblank()).finished);
    EXPECT_EQ(h.count(0xDD10), 1);
    EXPECT_EQ(h.count(0x5BD2), 1);
    // The count reaches 32, also a multiple of 16, yet the random pool's callee must not run on
    // this frame.
    EXPECT_EQ(h.count(0x910C), 0);
    EXPECT_EQ(h.ram16(ram::state_timer), 3);
    EXPECT_EQ(h.count(0x454A), 0) << "zone switches in the town only";
    EXPECT_EQ(h.count(0xCB24), 0) << "objects on levels 0 and 1 only";
}

}  // namespace
