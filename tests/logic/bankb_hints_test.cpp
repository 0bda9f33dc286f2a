// Window-B hints: the counters at touch-downs, the due hint and the general ones, the ticket
// hints and the hint pause.
#include "bankb_support.h"
#include "logic/steps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::LogicHarness;
using t11rt::T;
namespace ram = logic::ram;
using Calls = std::vector<std::pair<u16, std::vector<u16>>>;

constexpr u16 BANK_A7 = 0x3800;
constexpr u16 BANK_B6 = 0x2800;
// One bit for each hint already shown. The touch-down cases use bit n for counter n (0x10 stops
// counter 4), while a due value of 4 sets bit 3, so hint_due holds the bit's index plus one and 0
// means nothing is due.
constexpr u16 HINTS_SHOWN = ram::medal_levels + 17;
constexpr u16 BUTTON_LATCH = ram::selftest_state;  // 0x0FE6: the button at the pause's last call

class BankBHints : public testing::Test {
protected:
    LogicHarness h;
    bankbtest::CallLog rec{h};
    u16 random = 0;

    void SetUp() override {
        rec.record("F", 0xA974, 3);
        rec.record("B6", 0x7E28, 1);
        rec.record("F", 0x9152, 0, [this] { return random; });
        for (u16 pc : {0x820C, 0x81AA, 0xA8FE}) rec.record("F", pc, 0);
        h.image.fixed_bytes(0xFC74, {1, 2, 4, 8, 0x10});
        h.image.fixed8(0xFE7C + 3, 2);
        // The cash threshold for item 2: in the cases below, 101 gets the hint to buy it and 100
        // gets the too-little-cash script.
        h.image.fixed8(0xFE70 + 2, 100);
        // Script offsets by item: item 2 reads 12, which gives the 0x7830 + 12 expected below.
        h.image.window_bytes(BANK_B6, 0x7C80, {0, 6, 12, 18});
        // 0xFF means no text list is pending. Zeroed memory would read as a list whose last entry
        // is 0.
        h.set_ram8(ram::text_list_last, 0xFF);
    }
    // The routine leaves its arguments on the stack for the caller to drop, so one argument ends
    // with r6 at 0x0EFE. Setting r6 afresh on each run keeps them from piling up.
    void run(u16 pc, std::initializer_list<u16> args = {}) {
        h.select_banks(BANK_A7, BANK_B6);
        T.r[6] = 0x0F00;
        h.push_args(args);
        ASSERT_TRUE(h.call(pc).finished);
        EXPECT_EQ(T.r[6], u16(0x0F00 - 2 * args.size()));
    }
};

TEST_F(BankBHints, TouchDownCounters) {
    struct Case {
        const char* what;
        u16 kind;
        u8 level, shown, shoes, helmet, event;
        u16 hazard, since_takeoff;
        // The counters passed to 0x7E28, in call order. The comparison is of whole lists, so {3,
        // 2, 4} and {2, 3, 4} differ.
        std::vector<u16> counted;
    };
    const Case cases[] = {
        {"hazard jump", 0, 0, 0, 0, 0, 0, 5, 0, {0}},
        {"hazard jump, hint 0 shown: the short jump", 0, 0, 1, 0, 0, 0, 5, 20, {1}},
        {"short jump with shoes", 0, 0, 1, 1, 0, 0, 5, 20, {}},
        {"jump too short", 0, 0, 0, 0, 0, 0, 0, 10, {}},
        {"event 18 over the hazard", 0, 0, 0, 0, 0, 18, 5, 29, {1}},
        {"kind 0 in a park", 0, 2, 0, 0, 0, 0, 5, 20, {}},
        {"kind 1", 1, 0, 0, 0, 0, 0, 0, 0, {3, 2, 4}},
        {"kind 1 with a helmet", 1, 0, 0, 0, 1, 0, 0, 0, {3, 4}},
        {"kind 1 in a park", 1, 3, 0, 0, 0, 0, 0, 0, {3}},
        {"kind 2, hint 4 shown", 2, 0, 0x10, 0, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.log.clear();
        h.set_ram8(ram::level, c.level);
        h.set_ram8(HINTS_SHOWN, c.shown);
        h.set_ram8(ram::equipment + 3, c.shoes);
        h.set_ram8(ram::equipment + 1, c.helmet);
        h.set_ram8(ram::tile_events, c.event);
        h.set_ram16(ram::hazard_frames, c.hazard);
        h.set_ram16(ram::frame_count, 1000);
        // Time in the air is the frame count less the take-off frame, so 20 is stored as 980.
        h.set_ram16(ram::takeoff_snapshot.at(2), u16(1000 - c.since_takeoff));
        run(0x7E54, {c.kind});
        Calls want;
        for (u16 n : c.counted) want.push_back({0x7E28, {n}});
        EXPECT_EQ(rec.calls(), want);
    }
    // Nothing while a hint is due.
    rec.log.clear();
    // Kind 1 counts at least hint 3 in each case above, so the empty log here comes from hint_due
    // alone.
    h.set_ram8(ram::hint_due, 2);
    run(0x7E54, {1});
    EXPECT_TRUE(rec.log.empty());
}

TEST_F(BankBHints, DueHintsAndGeneralHints) {
    struct Case {
        const char* what;
        u8 due, turns, tickets;
        u16 cash;
        u8 items[4];
        // The first and third arguments expected at 0xA974; the flag is 1 for a numbered hint and
        // 0 for a general one.
        u16 script;
        u16 flag;
    };
    const Case cases[] = {
        {"numbered hint 4", 4, 3, 1, 0, {1, 1, 1, 1}, 0x786A, 1},
        {"first park", 0, 0, 1, 500, {0, 0, 0, 0}, 0x7818, 0},
        {"no tickets", 0, 3, 0, 500, {0, 0, 0, 0}, 0x7822, 0},
        {"buy the third item", 0, 3, 1, 101, {1, 1, 0, 0}, 0x7830 + 12, 0},
        {"too little cash", 0, 3, 1, 100, {0, 0, 0, 0}, 0x7858, 0},
        {"everything owned", 0, 3, 1, 500, {1, 1, 1, 1}, 0x7858, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.log.clear();
        h.set_ram8(ram::hint_due, c.due);
        h.set_ram8(HINTS_SHOWN, 0);
        h.set_ram8(ram::turns_played, c.turns);
        h.set_ram8(ram::park_tickets, c.tickets);
        h.set_ram16(ram::player_cash, c.cash);
        for (int k = 0; k < 4; ++k) h.set_ram8(u16(ram::equipment + k), c.items[k]);
        // With 1 left, the timer runs out in this very call, so one run is enough to show the
        // hint.
        h.set_ram16(ram::hint_timer, 1);
        h.set_ram16(ram::pause_counter, 0);
        random = 1;  // items 2, 3, 0, 1
        run(0x7CF6);
        Calls want = {{0xA974, {c.script, 200, c.flag}}};
        // The random draw chooses where the item search starts. It is made after the first-park
        // and no-tickets checks, and before the message, hence the insertion at the front.
        if (!c.due && c.turns && c.tickets) want.insert(want.begin(), {0x9152, {}});
        EXPECT_EQ(rec.calls(), want);
        // 0xFF4C is -180 as a signed word: the request for a pause, which the first call of 0x7C84
        // turns into a count of 180.
        EXPECT_EQ(h.ram16(ram::pause_counter), 0xFF4C);
        EXPECT_EQ(h.ram8(ram::hint_due), 0);
        // General hints leave no mark and can come again; due value 4 marks 1 << 3 = 8.
        EXPECT_EQ(h.ram8(HINTS_SHOWN), c.due ? 8 : 0);
        EXPECT_EQ(h.ram16(ram::text_table), 0x5AC8);
    }
    // A pending text list lets the hint through while its first entry's word has bit 0 set.
    for (u16 word : {0x0001, 0x0000}) {
        SCOPED_TRACE(word);
        rec.log.clear();
        h.set_ram8(ram::hint_due, 2);
        h.set_ram16(ram::hint_timer, 1);
        h.set_ram8(ram::text_list_last, 0);
        h.set_ram16(ram::text_list, 0x0E00);
        h.set_ram16(0x0E00, word);
        run(0x7CF6);
        EXPECT_EQ(rec.calls(), (word ? Calls{{0xA974, {0x7872, 200, 1}}} : Calls{}));
        // The hint is used up either way: one blocked by the text list is dropped, not kept for
        // later.
        EXPECT_EQ(h.ram8(ram::hint_due), 0);
    }
    // Without this the pending list, whose word is now 0, would block the hint by itself and hide
    // the effect of the message queue.
    h.set_ram8(ram::text_list_last, 0xFF);
    // A busy message system drops the hint; in a park only hint 4 counts its timer down.
    rec.log.clear();
    h.set_ram8(ram::hint_due, 2);
    h.set_ram16(ram::hint_timer, 1);
    h.set_ram8(ram::queued_count, 1);
    h.set_ram16(ram::queued_script.at(1), 0x7000);
    run(0x7CF6);
    EXPECT_TRUE(rec.log.empty());
    EXPECT_EQ(h.ram8(ram::hint_due), 0);
    h.set_ram8(ram::park_state, 2);
    h.set_ram8(ram::hint_due, 3);
    h.set_ram16(ram::hint_timer, 5);
    // A marker value: if it survives, the call left before setting up the hint texts.
    h.set_ram16(ram::text_table, 0x1234);
    run(0x7CF6);
    EXPECT_EQ(h.ram16(ram::hint_timer), 5);
    EXPECT_EQ(h.ram16(ram::text_table), 0x1234);
    h.set_ram8(ram::hint_due, 4);
    run(0x7CF6);
    EXPECT_EQ(h.ram16(ram::hint_timer), 4);
}

// The ticket count starts at 0, so the first call shows the no-tickets script and the second adds
// nothing; two tickets then bring the other script, again once.
TEST_F(BankBHints, TicketHintsOnceEach) {
    h.set_ram8(ram::game_state, 1);
    run(0x7F16);
    run(0x7F16);
    h.set_ram8(ram::park_tickets, 2);
    run(0x7F16);
    run(0x7F16);
    EXPECT_EQ(rec.calls(), (Calls{{0xA974, {0x7822, 200, 1}}, {0xA974, {0x7890, 200, 1}}}));
    EXPECT_EQ(h.ram8(ram::ticket_state_279), 3);
    EXPECT_EQ(h.ram16(ram::pause_counter), 0xFF4C);
    EXPECT_EQ(h.ram16(ram::text_table), 0x5AC8);
}

// The pause: 180 calls, no shortening in the first 60, each new press then takes 40 off.
TEST_F(BankBHints, PauseShortenedByNewPresses) {
    h.set_ram16(ram::pause_counter, 0xFF4C);
    h.set_ram16(ram::frame_count, 500);
    // Both stored frames must move on by the length of the pause, so that intervals measured from
    // them leave it out. Take-off at 20 is 480 frames before 500; after 140 calls it is 160, still
    // 480 before 640.
    h.set_ram16(ram::saved_frame, 10);
    h.set_ram16(ram::takeoff_snapshot.at(2), 20);
    run(0x7C84);
    EXPECT_EQ(h.ram16(ram::pause_counter), 180);
    EXPECT_EQ(h.ram16(ram::pause_frame), 500);
    int calls = 0;
    // The bound of 300 ends the loop if the counter fails to reach 0; the count check then reports
    // it.
    while (h.ram16(ram::pause_counter) != 0 && calls < 300) {
        ++calls;
        // Pressed in the first 60 calls, then held from call 80 to 100: one press.
        const bool held = (calls >= 10 && calls < 50) || (calls >= 80 && calls <= 100);
        h.set_ram8(ram::input_bits, held ? 0x80 : 0);
        h.set_ram16(ram::frame_count, u16(500 + calls));
        run(0x7C84);
    }
    // The early press counts nothing; the press at 80 takes 40 off once.
    EXPECT_EQ(calls, 180 - 40);
    EXPECT_EQ(rec.calls(), (Calls{{0x820C, {}}, {0xA8FE, {}}, {0x81AA, {}}}));
    EXPECT_EQ(h.ram16(ram::saved_frame), 10 + calls);
    EXPECT_EQ(h.ram16(ram::takeoff_snapshot.at(2)), 20 + calls);

    // A new press with fewer than 40 frames left ends the pause in that call.
    h.set_ram16(ram::pause_counter, 30);
    // A clear latch makes the held button count as a new press. Taking 40 from 30 must stop at 0,
    // as a negative word would not end the pause.
    h.set_ram8(BUTTON_LATCH, 0);
    h.set_ram8(ram::input_bits, 0x80);
    run(0x7C84);
    EXPECT_EQ(h.ram16(ram::pause_counter), 0);
    EXPECT_EQ(h.ram8(BUTTON_LATCH), 1);
}

TEST_F(BankBHints, PreemptionSweepOfTheGeneralHint) {
    testsupport::SweepOptions o;
    // The routine changes its own inputs, clearing hint_due and using up the timer, so the
    // starting state is written out in full here.
    o.setup = [this] {
        h.select_banks(BANK_A7, BANK_B6);
        T.r[6] = 0x0F00;
        h.set_ram8(ram::hint_due, 0);
        h.set_ram8(ram::text_list_last, 0xFF);
        h.set_ram16(ram::hint_timer, 1);
        h.set_ram8(ram::turns_played, 3);
        h.set_ram8(ram::park_tickets, 1);
        h.set_ram16(ram::player_cash, 500);
        // Item 0 is the one item not owned, so the search has a single possible result wherever it
        // starts.
        for (int k = 0; k < 4; ++k) h.set_ram8(u16(ram::equipment + k), k == 0 ? 0 : 1);
    };
    o.irq.body = [this] { h.set_ram8(ram::vblank_flag, u8(h.ram8(ram::vblank_flag) + 1)); };
    const auto sweep = h.sweep(0x7CF6, o);
    ASSERT_TRUE(sweep.plain.finished);
    // Guards against a sweep with too few interrupt points, which would pass while proving little.
    EXPECT_GT(sweep.runs.size(), 40u);
    testsupport::Ignore ig;
    // The interrupt body itself raises this byte, so it must differ from the plain run; the range
    // covers that byte alone.
    ig.ram = {{ram::vblank_flag, ram::vblank_flag}};
    testsupport::expect_sweep_unchanged(sweep, ig);
}

}  // namespace
