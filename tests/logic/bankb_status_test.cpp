// Window-B status line: the whole line, the partial redraws, the cash meter and the tickets.
#include "bankb_support.h"
#include "logic/steps.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::LogicHarness;
using t11rt::T;
namespace ram = logic::ram;

constexpr u16 BANK_A7 = 0x3800;
constexpr u16 BANK_B3 = 0x3C00;
constexpr u16 BANK_DATA = 0x2000;

using bankbtest::Call;

class BankBStatus : public testing::Test {
protected:
    LogicHarness h;
    bankbtest::CallLog calls{h};
    std::vector<Call>& log = calls.log;

    void SetUp() override {
        // The first two words are the text attributes of players 0 and 1. The next two are where
        // their cash fields start, seen later as cursors 0x2A10 and 0x2A50.
        h.image.window_words(BANK_A7, 0x51DE, {0x2000, 0xC000, 0x0A10, 0x0A50});
        // Cash thresholds: each one the cash reaches removes a two-column blank in front of the
        // sign.
        h.image.window_words(BANK_A7, 0x5240, {10, 100, 1000, 5000});
        // The last argument is how many stack words are logged for a call, so it must match what
        // the routine's callers push. A smaller count would drop words from the comparison and a
        // larger one would read unrelated stack.
        record("F", 0xEAD4, 2);
        record("F", 0xBA9A, 5);
        record("F", 0xBA96, 5);
        record("A5", 0x4984, 3);
        record("F", 0xA974, 3);
        record("F", 0x8E78, 1);
        record("F", 0xA8FE, 0);
        record("B3", 0x78BE, 0);
        record("F", 0x8AB6, 0);
        // The fixed result 3 serves as the table index in the park entry test, whose table bytes
        // are therefore planted at offset 3.
        h.stand_in_args("F", 0x90BA, [](const logic::Args&) { return u16(3); });
        h.select_banks(BANK_A7, BANK_B3);
        T.r[6] = 0x0F00;
    }
    void record(const char* segment, u16 pc, int words) { calls.record(segment, pc, words); }
    Call call_of(u16 pc, std::vector<u16> args, u16 cursor, u16 attr, u16 attr2 = 0,
                 u16 bank_a = BANK_A7) {
        return Call{pc, std::move(args), cursor, attr, attr2, bank_a};
    }
    // For entry points without stack arguments: the stack pointer must come back to exactly where
    // it started. Tests that push arguments call the harness directly, because the argument is
    // still on the stack after the return.
    void run(u16 pc) {
        const auto r = h.call(pc);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
    // The text layer has 64 one-word cells per row, so a cell's address follows from row and
    // column. Row 4, column 2 gives 0x2000 + 2 * 258 = 0x2204, the cursor at which the first score
    // is printed.
    u16 cell(int row, int col) {
        return h.board().main_read16(static_cast<u16>(0x2000 + 2 * (64 * row + col)), 0xFFFF);
    }
    // Both end columns are included.
    std::vector<u16> cells(int row, int first, int last) {
        std::vector<u16> v;
        for (int c = first; c <= last; ++c) v.push_back(cell(row, c));
        return v;
    }
    // The two 32-bit values are stored low word first, the order in which the print routines also
    // receive them: 123456 is 0x1E240 and shows up as 0xE240, 0x0001.
    void player(u32 score, u32 next, u16 cash, u8 tickets) {
        h.set_ram16(ram::player_score, u16(score));
        h.set_ram16(ram::player_score + 2, u16(score >> 16));
        h.set_ram16(ram::player_stats, u16(next));
        h.set_ram16(ram::player_stats + 2, u16(next >> 16));
        h.set_ram16(ram::player_cash, cash);
        h.set_ram8(ram::park_tickets, tickets);
    }
};

TEST_F(BankBStatus, OnePlayerTownLine) {
    h.set_ram16(ram::player_timer, 50);
    h.set_ram16(ram::text_attr2, 1);
    player(123456, 3000, 250, 2);
    run(0x7446);
    const u16 blank = 0x2000 | 0x87;
    // The order of the entries is part of the check, and so is the text state at each call. The
    // two ticket symbols are drawn with bank 0x1800 in window A, and the cash is printed with the
    // second attribute at 168; both must be put back afterwards.
    const std::vector<Call> want = {
        call_of(0xEAD4, {0x5DCE, 0}, 0, 0x2000, 1),
        call_of(0xEAD4, {0x5DEE, 0}, 0, 0x4000, 1),
        call_of(0x78BE, {}, 0, 0x4000, 1),
        call_of(0xBA9A, {0xE240, 0x0001, 6, 1, 1}, 0x2204, 0x2000, 1),
        call_of(0xEAD4, {0x5DF6, 0}, 0x2204, 0xA000, 1),
        call_of(0xBA96, {3000, 0, 6, 0, 1}, 0x3746, 0xA000, 1),
        call_of(0x4984, {0, 1, 1}, 0x3746, 0x2000, 1, 0x1800),
        call_of(0x4984, {0, 2, 1}, 0x3746, 0x2000, 1, 0x1800),
        call_of(0xBA9A, {250, 0, 6, 1, 1}, 0x2A10, 0x8000, 168),
    };
    EXPECT_EQ(log, want);
    // The score field is 13 columns wide on two rows and is blanked in the player's own attribute.
    // The zero expected at column 15 shows that the blanking stops at the field's edge.
    EXPECT_EQ(cells(4, 2, 14), std::vector<u16>(13, blank));
    EXPECT_EQ(cells(5, 2, 14), std::vector<u16>(13, blank));
    EXPECT_EQ(cell(4, 15), 0);
    // Cash 250: blanks for n = 4 and 3, one blank column, then the sign.
    const u16 b = 0x8087;
    EXPECT_EQ(cells(20, 8, 14), (std::vector<u16>{b, b, b, b, b, 0x80FA, 0x80FB}));
    EXPECT_EQ(cells(21, 8, 14), (std::vector<u16>{b, b, b, b, b, 0x80FC, 0x80FD}));
    EXPECT_EQ(h.ram8(ram::redraw_flags), 4);
    EXPECT_EQ(h.ram16(ram::text_attr2), 1);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), BANK_A7);
    EXPECT_EQ(h.ram8(ram::status_flags), 0);
}

TEST_F(BankBStatus, TownTimeUpDrawsTheStringInstead) {
    h.set_ram16(ram::player_timer, 0);
    run(0x7446);
    // Stops the test before log[1] is read if fewer calls were recorded.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1].pc, 0x8AB6);
    EXPECT_EQ(h.count(0x78BE), 0);
    // With the string in place of the bar, no bar redraw may be requested.
    EXPECT_EQ(h.ram8(ram::redraw_flags), 0);
}

// Entering a park: the other frame set, the park frame of the step, no next-ticket score, no
// tickets, no cash, and the next-ticket redraw held back. Outside levels 1-4 there is no park
// frame and window A stays on the data page, whose words the rest of the line then reads.
TEST_F(BankBStatus, ParkEntryLine) {
    // The planted byte selects an 8-byte frame entry: 5 for level 2 gives 0x5E56 + 40, and 2 for
    // level 3 gives 0x5EA6 + 16.
    h.image.window8(BANK_DATA, 0x5E8D + 3, 5);
    h.image.window8(BANK_DATA, 0x5EA1 + 3, 2);
    // These attributes differ from those on page A7, so the score's attribute tells which page was
    // mapped when the word was read: 0x6000 appears for level 5 only.
    h.image.window_words(BANK_DATA, 0x51DE, {0x6000, 0x6000});
    struct Case {
        u8 level;
        u16 block;
        u16 attr, bank_after;
    };
    for (const Case& c : {Case{2, 0x5E56 + 40, 0x2000, BANK_A7}, Case{3, 0x5EA6 + 16, 0x2000, BANK_A7},
                          Case{5, 0, 0x6000, BANK_DATA}}) {
        SCOPED_TRACE(int(c.level));
        log.clear();
        // The level 5 case leaves the data page selected, so the banks are set again for each
        // case.
        h.select_banks(BANK_A7, BANK_B3);
        T.r[6] = 0x0F00;
        h.set_ram8(ram::level, c.level);
        h.set_ram8(ram::park_state, 1);
        h.set_ram8(ram::box_cover_mask, 0);
        h.set_ram16(ram::text_cursor, 0);
        h.set_ram16(ram::text_attr2, 0);
        run(0x7446);
        std::vector<Call> want = {call_of(0xEAD4, {0x5DCE + 16, 0}, 0, 0x2000)};
        // A block of 0 marks a level for which no frame call is expected.
        if (c.block) want.push_back(call_of(0xEAD4, {c.block, 0}, 0, 0x4000, 0, BANK_DATA));
        want.push_back(call_of(0xBA9A, {0, 0, 6, 1, 1}, 0x2204, c.attr, 0, c.bank_after));
        EXPECT_EQ(log, want);
        EXPECT_EQ(h.ram8(ram::box_cover_mask), 1);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), c.bank_after);
        EXPECT_EQ(h.ram16(ram::text_attr2), 1);
    }
}

// Player 1 is playing, so player 0's values come from the other-player block: 700 goes in the left
// field with attribute 0x2000, then 500 in the right one with 0xC000. No next-ticket score is
// printed, and only the waiting player's single ticket is drawn.
TEST_F(BankBStatus, TwoPlayerLineShowsTheWaitingPlayerFirst) {
    h.set_ram8(ram::game_mode_flag, 1);
    h.set_ram8(ram::current_player, 1);
    h.set_ram16(ram::player_timer, 9);
    player(500, 1000, 5000, 0);
    h.set_ram16(ram::other_player_score, 700);
    h.set_ram16(ram::other_player_cash, 40);
    // The waiting player's block has the same layout, so the field's offset within the player
    // block is added to the start of the other block.
    h.set_ram8(ram::other_player_block + (ram::park_tickets - ram::player_block), 1);
    run(0x7446);
    const std::vector<Call> want = {
        call_of(0xEAD4, {0x5DCE + 8, 0}, 0, 0xC000),
        call_of(0xEAD4, {0x5DCE, 0}, 0, 0x2000),
        call_of(0xEAD4, {0x5DEE, 0}, 0, 0x4000),
        call_of(0x78BE, {}, 0, 0x4000),
        call_of(0xBA9A, {700, 0, 6, 1, 1}, 0x2204, 0x2000),
        call_of(0xBA9A, {500, 0, 6, 1, 1}, 0x2262, 0xC000),
        call_of(0x4984, {0, 1, 1}, 0x2262, 0x2000, 0, 0x1800),
        call_of(0xBA9A, {40, 0, 6, 1, 1}, 0x2A10, 0x8000, 168),
        call_of(0xBA9A, {5000, 0, 6, 1, 1}, 0x2A50, 0x8000, 168),
        call_of(0xA974, {0x75EA, 120, 0}, 0x2A50, 0x8000, 1),
    };
    EXPECT_EQ(log, want);
    // Opposite corners of the second score field, columns 49 to 61 on rows 4 and 5, stand for the
    // whole blanked area.
    EXPECT_EQ(cell(4, 49), 0xC087);
    EXPECT_EQ(cell(5, 61), 0xC087);
    EXPECT_EQ(cell(20, 40), 0x80FA);  // cash 5000: the sign at the start of the field
    EXPECT_EQ(h.ram8(ram::status_flags), 2);
    EXPECT_EQ(h.ram16(ram::status_word), 180);
    // In turn phase 1 the town's notice is message 0x76F0.
    log.clear();
    h.set_ram8(ram::turn_phase, 1);
    run(0x7446);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().pc, 0xA974);
    EXPECT_EQ(log.back().args, (std::vector<u16>{0x76F0, 120, 0}));
}

// Calls the cash meter alone for values on both sides of its thresholds. Each position is two
// columns, and one further blank column is added below 1000. Cash 100 thus gives 2 * 2 + 1 = 5
// blanks, which puts the sign at columns 13 and 14. The value 0xFFFF is drawn like 0, so the
// comparison is signed.
TEST_F(BankBStatus, CashMeterBlanksByThreshold) {
    struct Case {
        u16 cash;
        int positions;  // blank two-column positions
        bool column;
    };
    for (const Case& c : {Case{0, 4, true}, Case{9, 4, true}, Case{10, 3, true}, Case{100, 2, true},
                          Case{999, 2, true}, Case{1000, 1, false}, Case{5000, 0, false},
                          Case{0xFFFF, 4, true}}) {
        SCOPED_TRACE(c.cash);
        // The field starts at column 8: up to 9 blank columns and the sign's 2, on two rows.
        constexpr int WIDTH = 8 + 9 + 2 + 4;
        // Tiles from the previous case would otherwise remain and look like output of this one.
        for (int row : {20, 21})
            for (int col = 0; col < WIDTH; ++col) h.board().main_write16(u16(0x2000 + 2 * (64 * row + col)), 0, 0xFFFF);
        h.set_ram8(ram::current_player, 1);
        // The argument asks for player 0 while player 1 is current, so the cash must come from the
        // other-player word. The 7777 in the current player's word would give no blanks and expose
        // a wrong choice in the cases below 5000.
        h.set_ram16(ram::other_player_cash, c.cash);
        h.set_ram16(ram::player_cash, 7777);
        T.r[6] = 0x0F00;
        h.push_args({0});
        const auto r = h.call(0x739A);
        ASSERT_TRUE(r.finished);
        const int sign = 2 * c.positions + (c.column ? 1 : 0);
        std::vector<u16> top(WIDTH, 0), bottom(WIDTH, 0);
        for (int i = 0; i < sign; ++i) top[size_t(8 + i)] = bottom[size_t(8 + i)] = 0x8087;
        top[size_t(8 + sign)] = 0x80FA;
        top[size_t(9 + sign)] = 0x80FB;
        bottom[size_t(8 + sign)] = 0x80FC;
        bottom[size_t(9 + sign)] = 0x80FD;
        EXPECT_EQ(cells(20, 0, WIDTH - 1), top);
        EXPECT_EQ(cells(21, 0, WIDTH - 1), bottom);
        // The cursor moves two bytes per blank column and stops at the sign: five blanks leave
        // 0x2A1A.
        EXPECT_EQ(h.ram16(ram::text_cursor), 0x2A10 + 2 * sign);
        EXPECT_EQ(h.board().video_page, 0);
    }
}

// The stored count is capped at 4, while R0 returns the sum before the cap: 2 + 3 stores 4,
// returns 5 and shows symbols 3 and 4. Removal hides symbols from the highest down. There is no
// floor, so 0 - 1 stores 0xFF and returns 0xFFFF without a draw. At level 2 the count changes but
// nothing is drawn.
TEST_F(BankBStatus, TicketsChangeCountAndSymbols) {
    struct Case {
        u8 tickets;
        s16 n;
        u8 level;
        u8 after;
        u16 r0;
        std::vector<std::vector<u16>> draws;  // symbol, show
    };
    const Case cases[] = {
        {4, 1, 0, 4, 5, {}},
        {1, -1, 0, 0, 0, {{1, 0}}},
        {1, 2, 0, 3, 3, {{2, 1}, {3, 1}}},
        {2, 3, 0, 4, 5, {{3, 1}, {4, 1}}},
        {3, -2, 0, 1, 1, {{3, 0}, {2, 0}}},
        {2, 1, 2, 3, 3, {}},
        {0, -1, 0, 0xFF, 0xFFFF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.tickets) << " " << c.n << " level " << int(c.level));
        log.clear();
        h.select_banks(BANK_A7, BANK_B3);
        T.r[6] = 0x0F00;
        h.set_ram8(ram::current_player, 1);
        h.set_ram8(ram::level, c.level);
        h.set_ram8(ram::park_tickets, c.tickets);
        h.set_ram8(ram::ticket_state, 0x55);
        h.push_args({u16(c.n)});
        const auto r = h.call(0x72CA);
        ASSERT_TRUE(r.finished);
        // One argument word is still on the stack: 0x0F00 - 2.
        EXPECT_EQ(T.r[6], 0x0EFE);
        EXPECT_EQ(h.ram8(ram::park_tickets), c.after);
        EXPECT_EQ(T.r[0], c.r0);
        std::vector<Call> want;
        if (c.n > 0) want.push_back(Call{0x8E78, {95}, 0, 0, 0, BANK_A7});
        for (const auto& d : c.draws) want.push_back(Call{0x4984, {1, d[0], d[1]}, 0, 0xC000, 0, 0x1800});
        // The attribute at the 0x8E78 call is left over from the previous case, so it is zeroed
        // and only the symbol draws are compared on it.
        for (Call& w : log) w.attr = w.pc == 0x4984 ? w.attr : 0;
        EXPECT_EQ(log, want);
        // The marker 0x55 must survive a loss of tickets, and also a gain made outside level 0.
        EXPECT_EQ(h.ram8(ram::ticket_state), c.n > 0 && c.level == 0 ? 0 : 0x55);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), BANK_A7);
    }
}

TEST_F(BankBStatus, PartialRedrawsFollowTheirBits) {
    h.set_ram8(ram::current_player, 1);
    player(42, 77, 3, 0);
    h.board().select_video_page(0);
    // The marker lies inside player 1's score field, which the full status line would blank.
    h.board().main_write16(0x2000 + 2 * (64 * 4 + 60), 0x1234, 0xFFFF);
    // All five low bits are requested. This routine serves 1 for the score, 2 for the next-ticket
    // score and 8 for the cash; 4 and 0x10 belong to the bar and the countdown and must stay set.
    h.set_ram8(ram::redraw_flags, 0x1F);
    h.set_ram8(ram::box_cover_mask, 1);
    h.set_ram8(ram::momentum, 0x80);
    h.set_ram16(ram::main_loop_count, 0x40);
    h.set_ram16(ram::pause_counter, 0);
    run(0x77B4);
    EXPECT_EQ(log, (std::vector<Call>{call_of(0xBA9A, {42, 0, 6, 1, 1}, 0x2262, 0xC000),
                                      call_of(0xBA9A, {3, 0, 6, 1, 1}, 0x2A50, 0x8000, 168)}));
    EXPECT_EQ(cell(4, 60), 0x1234);  // the score field is not blanked first
    // Bits 1 and 8 are done. Bit 2 waits because the box cover mask is set, so its request is kept
    // and not lost.
    EXPECT_EQ(h.ram8(ram::redraw_flags), 0x16);
    // Momentum drops at loop count 0x40, and the second run at 0x41 leaves it alone.
    EXPECT_EQ(h.ram8(ram::momentum), 0x40);
    EXPECT_EQ(h.ram16(ram::text_attr2), 1);

    // The next-ticket score once the message box lets it: the text list flushed first while no
    // pause runs; a running wipe holds everything back.
    log.clear();
    h.set_ram8(ram::box_cover_mask, 0);
    h.set_ram16(ram::main_loop_count, 0x41);
    T.r[6] = 0x0F00;
    run(0x77B4);
    // Cursor 0x2A62 is left from the first run: cash 3 took nine blank columns, and 0x2A50 + 18 is
    // 0x2A62. The next-ticket score is printed here with 8 in its third word, where the full line
    // passes 6.
    EXPECT_EQ(log, (std::vector<Call>{call_of(0xA8FE, {}, 0x2A62, 0x8000, 1),
                                      call_of(0xBA96, {77, 0, 8, 0, 1}, 0x3746, 0xA000, 1)}));
    EXPECT_EQ(h.ram8(ram::redraw_flags), 0x14);
    EXPECT_EQ(h.ram8(ram::status_flags), 1);
    EXPECT_EQ(h.ram16(ram::status_word), 180);
    EXPECT_EQ(h.ram8(ram::momentum), 0x40);

    log.clear();
    // Requests score, next-ticket score and cash together; during a wipe none may be drawn and no
    // bit may be lost.
    h.set_ram8(ram::redraw_flags, 0x0B);
    h.set_ram8(ram::wipe_busy, 1);
    T.r[6] = 0x0F00;
    run(0x77B4);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(h.ram8(ram::redraw_flags), 0x0B);
}

// An interrupt taken partway through the blanking loop must not change the cells, the text state
// or the registers that the undisturbed run leaves.
TEST_F(BankBStatus, PreemptionSweepOfTheCashMeter) {
    testsupport::SweepOptions o;
    // The call moves the cursor and leaves its argument on the stack, so banks, stack pointer and
    // argument are set up afresh for a run.
    o.setup = [this] {
        h.select_banks(BANK_A7, BANK_B3);
        T.r[6] = 0x0F00;
        h.set_ram16(ram::player_cash, 20);
        h.push_args({0});
    };
    o.irq.body = [this] { h.set_ram8(ram::vblank_flag, u8(h.ram8(ram::vblank_flag) + 1)); };
    const auto sweep = h.sweep(0x739A, o);
    ASSERT_TRUE(sweep.plain.finished);
    // A lower bound on the number of runs, so the test cannot pass with a sweep that hardly
    // interrupted anything.
    EXPECT_GT(sweep.runs.size(), 40u);
    testsupport::Ignore ig;
    // The handler itself increments this byte, so it is the one RAM difference to expect.
    ig.ram = {{ram::vblank_flag, ram::vblank_flag}};
    testsupport::expect_sweep_unchanged(sweep, ig);
}

}  // namespace
