// The high-score tables (page A7): the fetch from the sound CPU into high_score_table and the
// table screen.
#include "banka_support.h"

#include "support/sound_rom_tables.h"
#include "support/sound_scenario.h"

#include <deque>

namespace banka {
namespace {

// Runs the high-score routines at their arcade addresses and compares the RAM, registers and call
// logs they leave with expected values. Thirty 8-byte records lie back to back: indexes 0 to 14
// form the score table, 15 to 29 the second table, and entry() decodes one for comparison. The
// BankAScores fixture replaces both ends of the sound dialogue, so replies come from a queue and
// commands land in a list. The remaining tests use a board hook, the real sound program, or a
// response computed from RAM while interrupts are swept through the fetch.
constexpr u16 READ_HIGH_SCORES = 0x4476, SHOW_HIGH_SCORES = 0x4516;
constexpr u16 SEND_COMMAND = 0x8EA2, READ_RESPONSE = 0x8ED2;

u16 arg(int k) { return t11rt::rw(u16(T.r[6] + 2 + 2 * k)); }

// Decoded form of one table record. The 32-bit value stays split into its two stored words, so a
// mismatch prints as high:low with the initials.
struct Entry {
    u16 high, low;
    std::string letters;
    bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Entry& e) {
    return o << e.high << ":" << e.low << " '" << e.letters << "'";
}
Entry entry(const testsupport::LogicHarness& h, int i) {
    const u16 a = u16(ram::high_score_table + 8 * i);
    std::string l;
    for (int k = 4; k < 7; ++k) l += char(h.ram8(u16(a + k)));
    // The eighth byte is not part of Entry, so its zero is checked here, each time a record is
    // decoded.
    EXPECT_EQ(h.ram8(u16(a + 7)), 0) << i;
    return {h.ram16(a), h.ram16(u16(a + 2)), l};
}

class BankAScores : public BankA {
protected:
    // Bytes still to be handed to the routine under test, front first; a test can check that it
    // ends empty to prove the whole reply was consumed.
    std::deque<u8> reply;
    std::vector<u8> sent;

    void SetUp() override {
        BankA::SetUp();
        page(PAGE_A7);
        // One call delivers one byte in R0. An exhausted queue yields 0, so a read beyond the
        // reply still returns a value.
        h.stand_in("F", READ_RESPONSE, [this] {
            T.r[0] = reply.empty() ? 0 : reply.front();
            if (!reply.empty()) reply.pop_front();
        });
        h.stand_in("F", SEND_COMMAND, [this] { sent.push_back(u8(arg(0))); });
    }
    // A reply: score entry i = 0x12 + i, 0x34, 0x56 + i and "A?C"; second entry j = 0x34 + j,
    // 0xFF - j; spare bytes 0xEE.
    void full_reply(u8 closing) {
        // The layout is 15 * 6 score bytes, 30 spare, 15 * 5 second-table bytes, 25 spare and the
        // closing byte, 221 in all. The 0xEE filler would show up in the tables if the fetch
        // failed to skip the spare bytes.
        reply.clear();
        for (int i = 0; i < 15; ++i) reply.insert(reply.end(), {u8(0x12 + i), 0x34, u8(0x56 + i), 'A', u8('A' + i), 'C'});
        reply.insert(reply.end(), 30, 0xEE);
        for (int j = 0; j < 15; ++j) reply.insert(reply.end(), {u8(0x34 + j), u8(0xFF - j), 'X', u8('A' + j), ' '});
        reply.insert(reply.end(), 25, 0xEE);
        reply.push_back(closing);
    }
};

TEST_F(BankAScores, InsertionPlacesAValueBelowEveryEntryItDoesNotBeat) {
    // Score table: 15 descending values 0x0001_0000 - 0x1000 i with initials "Sxx"; second
    // table: 300 - 10 j.
    auto fill = [this] {
        // The score table runs from 0x10000 down to 0x2000 and the second from 300 down to 160. A
        // record repeats one letter three times, so its initials reveal where it has moved.
        for (int i = 0; i < 30; ++i) {
            const u16 a = u16(ram::high_score_table + 8 * i);
            const u32 v = i < 15 ? 0x10000u - 0x1000u * u32(i) : 300u - 10u * u32(i - 15);
            h.set_ram16(a, u16(v >> 16));
            h.set_ram16(u16(a + 2), u16(v));
            for (int k = 0; k < 4; ++k) h.set_ram8(u16(a + 4 + k), u8(k < 3 ? 'A' + i % 26 : 0));
        }
    };
    struct Case {
        // Index of the table's first record, 0 or 15; it is passed to the routine as the third
        // argument.
        u16 first;
        u32 value;
        // Expected index among all 30 records, not within one table; -1 means no insertion and
        // comes back in R0 as 0xFFFF.
        int at;
    };
    // Equal values rank below the existing entry, and the comparison is signed. For example,
    // 0x8001 beats entry 8 (0x8000) but not entry 7 (0x9000), so it lands at 8.
    const Case cases[] = {
        {0, 0x7FFFFFFF, 0},   // first: everything moves down
        {0, 0x10000, 1},      // equal to entry 0: below it
        {0, 0x8001, 8},
        {0, 0x2000, -1},      // equal to the last entry
        {0, 0x2001, 14},      // last: nothing moves
        {0, 0xFFFFFFFF, -1},  // negative
        {15, 305, 15},
        {15, 161, 29},
        {15, 160, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.value);
        fill();
        std::vector<Entry> before;
        for (int i = 0; i < 30; ++i) before.push_back(entry(h, i));
        // Marker values: the routine must hand R1 and R4 back unchanged.
        T.r[1] = 0x1111;
        T.r[4] = 0x4444;
        run_args(0x43C0, {u16(c.value >> 16), u16(c.value), c.first});
        EXPECT_EQ(T.r[0], u16(c.at));
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[4], 0x4444);
        std::vector<Entry> want = before;
        if (c.at >= 0) {
            // Records from the insertion point on move down one place and the table's last one
            // drops out. Only the two value words are then replaced, so the new entry is expected
            // to keep the initials of the record it displaced: inserting at 8 leaves "III" in both
            // 8 and 9.
            for (int j = c.first + 14; j > c.at; --j) want[size_t(j)] = before[size_t(j - 1)];
            want[size_t(c.at)].high = u16(c.value >> 16);
            want[size_t(c.at)].low = u16(c.value);
        }
        // All 30 records are compared, which also proves that the other table was not touched.
        for (int i = 0; i < 30; ++i) EXPECT_EQ(entry(h, i), want[size_t(i)]) << i;
    }
}

TEST_F(BankAScores, TheFetchFillsBothTables) {
    // Both closings must leave the tables filled; with 0x54 the error byte becomes 4 as well.
    for (u8 closing : {u8(0x55), u8(0x54)}) {
        SCOPED_TRACE(int(closing));
        // The 0x77 fill exposes any byte the fetch leaves unwritten, including each record's
        // eighth byte, which the reply does not carry.
        for (u16 a = ram::high_score_table; a < ram::high_score_table + 240; ++a) h.set_ram8(a, 0x77);
        sent.clear();
        h.set_ram8(ram::sound_error, 0);
        full_reply(closing);
        run(READ_HIGH_SCORES);
        EXPECT_EQ(sent, std::vector<u8>{0x11});
        EXPECT_TRUE(reply.empty());
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(entry(h, i), (Entry{u16(0x12 + i), u16(0x3456 + i), std::string("A") + char('A' + i) + "C"}));
        // The second value has nine bits: the first byte plus bit 0 of the next one as bit 8. With
        // j = 0, 0x34 and 0xFF give 0x134; with j = 1, 0x35 and 0xFE give 0x035.
        for (int j = 0; j < 15; ++j)
            EXPECT_EQ(entry(h, 15 + j), (Entry{0, u16((0x34 + j) | ((0xFF - j) & 1) << 8), std::string("X") + char('A' + j) + " "}));
        EXPECT_EQ(T.r[0], closing);
        EXPECT_EQ(h.ram8(ram::sound_error), closing == 0x55 ? 0 : 4);
        EXPECT_EQ(h.ram8(ram::sound_query_busy), 0);
        EXPECT_EQ(h.ram8(u16(ram::high_score_table + 240)), 0) << "nothing past the table";
    }
}

TEST(BankAScoresFailed, AFailedDialogueLeavesZeroEntries) {
    testsupport::LogicHarness h;
    std::vector<u8> sent;
    h.machine->board.on_sound_command = [&](u8 c) { sent.push_back(c); };
    T.r[6] = STACK_TOP;
    h.select_banks(PAGE_A7, 0x3C00);
    for (u16 a = ram::high_score_table; a < ram::high_score_table + 240; ++a) h.set_ram8(a, 0x77);
    // With an error already recorded, the fetch must send no command, yet still clear all 240
    // bytes and change the error to 4.
    h.set_ram8(ram::sound_error, 2);
    ASSERT_TRUE(h.call(READ_HIGH_SCORES).finished);
    EXPECT_TRUE(sent.empty());
    for (u16 a = ram::high_score_table; a < ram::high_score_table + 240; ++a) ASSERT_EQ(h.ram8(a), 0) << a;
    EXPECT_EQ(h.ram8(ram::sound_error), 4);
}

TEST_F(BankAScores, TheTableScreenDrawsThirtyRows) {
    std::vector<std::string> log;
    h.stand_in("A7", READ_HIGH_SCORES, [this] {
        for (int i = 0; i < 30; ++i) {
            const u16 a = u16(ram::high_score_table + 8 * i);
            h.set_ram16(a, u16(i < 15 ? i : 0));
            h.set_ram16(u16(a + 2), u16(1000 + i));
            h.set_ram8(u16(a + 4), u8('A' + i % 26));
            // Row 3 gets a zero as its second letter, to show that the screen passes it to the
            // character routine like any other.
            h.set_ram8(u16(a + 5), i == 3 ? 0 : 'B');
            h.set_ram8(u16(a + 6), ' ');
        }
    });
    h.stand_in("F", 0xA9FC, [&log] { log.push_back("script " + std::to_string(arg(0))); });
    h.stand_in("F", 0x8C12, [&log, this] {
        log.push_back("char " + std::to_string(T.r[0]) + " at " + std::to_string(h.ram16(ram::text_cursor)));
        h.set_ram16(ram::text_cursor, u16(h.ram16(ram::text_cursor) + 2));
    });
    h.stand_in("F", 0xBA96, [&log, this] {
        // The number must be drawn while bank B is on page 0x1C00, the page that holds the row
        // positions set up below.
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x1C00);
        log.push_back("number " + std::to_string(arg(0)) + " " + std::to_string(arg(1)) + " " + std::to_string(arg(2)) +
                      " " + std::to_string(arg(3)) + ":" + std::to_string(arg(4)) + " at " +
                      std::to_string(h.ram16(ram::text_cursor)));
    });
    // One position word per row. The screen adds 0x2000 to it: row 0 holds 0x0100 and is drawn at
    // 0x2100, row 1 holds 0x0180 and is drawn at 0x2180.
    for (int i = 0; i < 30; ++i) h.image.window16(0x1C00, u16(0x7F7C + 2 * i), u16(0x0100 + 128 * i));
    T.r[1] = 0x1111;
    run(SHOW_HIGH_SCORES);
    std::vector<std::string> want = {"script " + std::to_string(0x7710), "script " + std::to_string(0x7718),
                                     "script " + std::to_string(0x771E)};
    for (int i = 0; i < 30; ++i) {
        const u16 at = u16(0x2100 + 128 * i);
        want.push_back("char " + std::to_string('A' + i % 26) + " at " + std::to_string(at));
        want.push_back("char " + std::to_string(i == 3 ? 0 : 'B') + " at " + std::to_string(at + 2));
        want.push_back("char 32 at " + std::to_string(at + 4));
        want.push_back("number 0 1 7 " + std::to_string(i < 15 ? i : 0) + ":" + std::to_string(1000 + i) + " at " +
                       std::to_string(at + 12));
    }
    EXPECT_EQ(log, want);
    EXPECT_EQ(T.r[0], 0x3C00);
    EXPECT_EQ(T.r[1], 0x1111);
    // Both the RAM copy and the board's actual bank must be back on 0x3C00 after the drawing.
    EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x3C00);
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x3C00));
}

TEST(BankAScoresSoundProgram, TheTablesComeFromTheSoundProgram) {
    testsupport::SoundScenario s;
    std::vector<u8> image;
    // Starts at a value other than the expected 0, so the check cannot pass without the copy from
    // RAM.
    u8 error = 9;
    bool done = false;
    s.main_body = [&] {
        T.r[6] = 0x017E;
        // Priority 0 lets interrupts in while the main program runs.
        T.psw = 0;
        s.start_sound();
        t11rt::ww(ram::bank_a_copy, PAGE_A7);
        t11rt::ww(0x1400, PAGE_A7);
        testsupport::SoundScenario::call(READ_HIGH_SCORES);
        error = t11rt::RAM[ram::sound_error];
        image.assign(t11rt::RAM + ram::high_score_table, t11rt::RAM + ram::high_score_table + 240);
        done = true;
    };
    s.run_frames(testsupport::SoundScenario::START_FRAMES + 20);
    ASSERT_TRUE(done);
    EXPECT_EQ(error, 0);
    // Words are stored low byte first, unlike the score bytes in the reply.
    auto w = [&image](int off) { return u16(image[size_t(off)] | image[size_t(off + 1)] << 8); };
    for (int k = 0; k < 15; ++k) {
        const auto d = testsupport::default_score(k);
        EXPECT_EQ(u32(w(8 * k)) << 16 | w(8 * k + 2), d.score) << k;
        EXPECT_EQ(std::string(image.begin() + 8 * k + 4, image.begin() + 8 * k + 7), std::string(d.letters, 3)) << k;
        const auto d2 = testsupport::default_score2(k);
        const int e = 8 * (15 + k);
        EXPECT_EQ(w(e), 0);
        EXPECT_EQ(w(e + 2), d2.value) << k;
        EXPECT_EQ(std::string(image.begin() + e + 4, image.begin() + e + 7), std::string(d2.letters, 3)) << k;
    }
}

}  // namespace
}  // namespace banka

namespace banka {
namespace {

TEST(BankAScoresPreemption, TheFetchKeepsItsStateAcrossInterrupts) {
    testsupport::LogicHarness h;
    h.stand_in("F", 0x8ED2, [&h] {
        // The position in the reply is kept in emulated RAM, not in the lambda, and each byte
        // follows from it alone: a counter of 7 gives 270 & 0xFF = 14.
        const u16 n = h.ram16(0x0C00);
        h.set_ram16(0x0C00, u16(n + 1));
        T.r[0] = u16((n * 37 + 11) & 0xFF);
    });
    h.stand_in("F", 0x8EA2);
    testsupport::SweepOptions o;
    o.setup = [&h] {
        T.r[6] = STACK_TOP;
        h.select_banks(PAGE_A7, 0x3C00);
    };
    o.irq.body = [&h] { h.set_ram16(0x0C10, u16(h.ram16(0x0C10) + 1)); };
    o.syncs = 150;
    const auto sweep = h.sweep(0x4476, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    // The interrupt body counts in this word, so it differs with the number of interrupts taken
    // and has to be left out of the comparison.
    ignore.ram = {{0x0C10, 0x0C11}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

}  // namespace
}  // namespace banka
