// The initials entry (page A7): a new high score placed, its row shown, initials chosen with
// the stick and the button against the countdown, and the entry sent to the sound CPU.
#include "banka_support.h"

#include <deque>

namespace banka {
namespace {

constexpr u16 ENTER_HIGH_SCORE = 0x45B0;

u16 arg(int k) { return t11rt::rw(u16(T.r[6] + 2 + 2 * k)); }

struct Pass {
    int turn;     // rotary_step's answer in this pass
    bool button;  // input_bits bit 7 in this pass
};

class BankAEntry : public BankA {
protected:
    std::deque<Pass> passes;
    std::vector<u8> sent;
    std::vector<std::string> log;
    int vblanks = 0;

    void SetUp() override {
        BankA::SetUp();
        page(PAGE_A7);
        for (u16 a : {0x8CE8, 0x8D2C, 0x8AB6, 0x8D86, 0x8E6A, 0x8E72, 0x8F50, 0x8F62, 0xBA9A, 0xEAD4})
            h.stand_in("F", a);
        h.stand_in("F", 0x8E78, [this] { log.push_back("sound " + std::to_string(arg(0))); });
        h.stand_in("F", 0xA9FC, [this] { log.push_back("script " + std::to_string(arg(0))); });
        h.stand_in("F", 0x8D74, [this] { log.push_back("wait " + std::to_string(arg(0))); });
        h.stand_in("A7", 0x4D30, [this] {
            log.push_back("box " + std::to_string(arg(0)) + " " + std::to_string(arg(1)));
        });
        h.stand_in("F", 0x8C56, [this] { log.push_back("digit " + std::string(1, char(T.r[0]))); });
        h.stand_in("F", 0x8B52, [this] {
            log.push_back("char " + std::to_string(T.r[0]) + " at " + std::to_string(h.ram16(ram::text_cursor)));
        });
        h.stand_in("F", 0x8EA2, [this] { sent.push_back(u8(arg(0))); });
        h.stand_in("F", 0x8D50, [this] {
            ++vblanks;
            h.set_ram16(ram::frame_count, u16(h.ram16(ram::frame_count) + 1));
            const Pass p = passes.empty() ? Pass{0, false} : passes.front();
            if (!passes.empty()) passes.pop_front();
            h.set_ram8(ram::input_bits, p.button ? 0x80 : 0);
            T.r[0] = 0;
            next_turn = p.turn;
        });
        h.stand_in("F", 0x8E2E, [this] {
            T.r[0] = u16(next_turn);
            next_turn = 0;
        });
        // Score table 0x10000 - 0x1000 i, initials "Sxx"; second table 300 - 10 j, "Txx".
        for (int i = 0; i < 30; ++i) {
            const u16 a = u16(ram::high_score_table + 8 * i);
            const u32 v = i < 15 ? 0x10000u - 0x1000u * u32(i) : 300u - 10u * u32(i - 15);
            h.set_ram16(a, u16(v >> 16));
            h.set_ram16(u16(a + 2), u16(v));
            for (int k = 0; k < 3; ++k) h.set_ram8(u16(a + 4 + k), u8(k == 0 ? (i < 15 ? 'S' : 'T') : 'a' + i));
        }
        for (int r = 0; r < 15; ++r) h.image.window16(0x1C00, u16(0x7FB8 + 2 * r), u16(0x0100 + 128 * r));
        h.set_ram16(ram::frame_count, 1);
    }
    std::string initials(int i) const {
        std::string s;
        for (int k = 4; k < 7; ++k) s += char(h.ram8(u16(ram::high_score_table + 8 * i + k)));
        return s;
    }
    void enter(u16 first, u32 value) {
        T.r[5] = 0x5555;
        run_args(ENTER_HIGH_SCORE, {u16(value >> 16), u16(value), first});
        EXPECT_EQ(T.r[0], 0x3C00);
        EXPECT_EQ(T.r[5], 0x5555);
        EXPECT_EQ(T.r[6], STACK_TOP);
        EXPECT_EQ(h.ram16(ram::text_table), 0x5AC8);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x3C00);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x3C00));
    }

private:
    int next_turn = 0;
};

TEST_F(BankAEntry, InitialsAreChosenWithTheStickAndSent) {
    // Row 8: space accepted, rub out back to 0, 'B', three turns back to 'Z', one on to 'B'.
    passes = {{-1, true}, {0, false}, {-1, false}, {-1, true}, {0, false}, {1, true}, {0, false},
              {-1, false}, {-1, false}, {-1, true}, {0, false}, {1, true}};
    h.set_ram16(ram::high_score_rank, 0x1234);
    enter(0, 0x00008001);
    EXPECT_EQ(h.ram16(ram::high_score_rank), 8);
    EXPECT_EQ(initials(8), "BZB");
    EXPECT_EQ(initials(9), "Sii");  // the moved-down entry 8
    EXPECT_EQ(h.ram16(u16(ram::high_score_table + 64 + 2)), 0x8001);
    EXPECT_EQ(sent, (std::vector<u8>{0x0F, 0x00, 0x80, 0x01, 'B', 'Z', 'B'}));
    EXPECT_EQ(vblanks, 12);
    EXPECT_EQ(h.ram8(ram::button_armed), 1);
    // The row's initials start 4 bytes in (row 8); the rub out's blank covers position 1.
    const u16 at = u16(0x2000 + 0x0100 + 128 * 8 + 4);
    auto drawn = [&](int c, int pos) { return "char " + std::to_string(c) + " at " + std::to_string(at + 4 * pos); };
    std::vector<std::string> chars;
    for (const auto& l : log)
        if (l.rfind("char ", 0) == 0) chars.push_back(l);
    // 14 other rows of three initials, then one symbol a pass (and the rub out's blank).
    ASSERT_EQ(chars.size(), 42u + 12 + 1);
    const std::vector<std::string> tail = {drawn(32, 0), drawn('A', 1), drawn(32, 1), drawn(31, 1), drawn(32, 1),
                                           drawn('A', 0), drawn('B', 0), drawn('A', 1), drawn(32, 1), drawn(31, 1),
                                           drawn('Z', 1), drawn('A', 2), drawn('B', 2)};
    EXPECT_EQ(std::vector<std::string>(chars.end() - 13, chars.end()), tail);
}

TEST_F(BankAEntry, TheCountdownEndsTheEntry) {
    // One initial, then nothing: 31 steps of 64 frames; digits 9 to 0 with the box at 9.
    passes = {{1, true}};
    enter(0, 0x00020000);
    EXPECT_EQ(initials(0), "B  ");
    EXPECT_EQ(sent, (std::vector<u8>{0x0F, 0x02, 0x00, 0x00, 'B', ' ', ' '}));
    EXPECT_EQ(vblanks, 63 + 30 * 64);  // frame_count starts at 1
    std::vector<std::string> tail;
    for (const auto& l : log)
        if (l.rfind("digit", 0) == 0 || l.rfind("box", 0) == 0) tail.push_back(l);
    std::vector<std::string> want = {"box 0 " + std::to_string(0x78E6)};
    for (char d = '9'; d >= '0'; --d) want.push_back(std::string("digit ") + d);
    EXPECT_EQ(tail, want);
}

TEST_F(BankAEntry, TheSecondTableCopiesTheScoreTableInitials) {
    for (int k = 0; k < 3; ++k) h.set_ram8(u16(ram::high_score_table + 8 * 2 + 4 + k), u8("KYX"[k]));
    h.set_ram16(ram::high_score_rank, 2);
    enter(15, 1000);
    EXPECT_EQ(initials(15), "KYX");
    EXPECT_EQ(sent, (std::vector<u8>{0x10, 0xE8, 0x03, 'K', 'Y', 'X'}));
    EXPECT_EQ(vblanks, 0);
    EXPECT_NE(std::find(log.begin(), log.end(), "wait 300"), log.end());
    EXPECT_EQ(h.ram16(ram::high_score_rank), 2);
}

// Turning on from 'Z' gives the rub out; accepted at position 0 it only resets the symbol.
TEST_F(BankAEntry, TheRingGoesOnFromZToTheRubOut) {
    passes = {{-1, false}, {-1, false}, {-1, false}, {1, false}, {0, true}};
    enter(0, 0x00008001);
    EXPECT_EQ(initials(8), "   ");
    const std::string at = " at " + std::to_string(0x2000 + 0x0100 + 128 * 8 + 4);
    std::vector<std::string> chars;
    for (const auto& l : log)
        if (l.rfind("char ", 0) == 0) chars.push_back(l);
    // After the 14 other rows' initials, one symbol a pass: space, rub out, 'Z', rub out (and
    // again as it is accepted), then 'A'.
    ASSERT_GE(chars.size(), 42u + 6);
    EXPECT_EQ(std::vector<std::string>(chars.begin() + 42, chars.begin() + 48),
              (std::vector<std::string>{"char 32" + at, "char 31" + at, "char 90" + at, "char 31" + at,
                                        "char 31" + at, "char 65" + at}));
}

// A game of two: the closing screen names the player ("PLAYER" and his digit), the table screen
// adds its two-player text, and a second-table row from 8 on takes the copied initials four
// bytes further in.
TEST_F(BankAEntry, AGameOfTwo) {
    h.set_ram8(ram::flow_table_f3a + 1, 1);
    h.set_ram8(ram::current_player, 1);
    h.set_ram8(ram::game_mode_flag, 1);
    enter(0, 0x2000);
    EXPECT_EQ(log, (std::vector<std::string>{"sound 69", "script " + std::to_string(0x78F8), "digit 2",
                                             "wait 600"}));
    log.clear();
    h.set_ram16(ram::high_score_rank, 9);
    enter(15, 225);  // between 230 and 220: entry 23, row 8
    EXPECT_EQ(initials(23), "Sjj");
    EXPECT_EQ(sent, (std::vector<u8>{0x10, 225, 0x00, 'S', 'j', 'j'}));
    EXPECT_NE(std::find(log.begin(), log.end(), "script " + std::to_string(0x78D2)), log.end());
    const std::string at = " at " + std::to_string(0x2000 + 0x0100 + 128 * 8 + 4);
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
              (std::vector<std::string>{"char 83" + at, "char 106" + at, "char 106" + at, "wait 300"}));
}

TEST_F(BankAEntry, AValueThatDoesNotQualifyOnlyShowsTheClosingScreen) {
    h.set_ram8(ram::flow_table_f3a + 1, 1);
    h.set_ram8(ram::current_player, 1);
    h.set_ram8(ram::game_mode_flag, 0);
    std::vector<u8> before(t11rt::RAM + ram::high_score_table, t11rt::RAM + ram::high_score_table + 240);
    enter(0, 0x2000);
    EXPECT_EQ(h.ram16(ram::high_score_rank), 0xFFFF);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(std::vector<u8>(t11rt::RAM + ram::high_score_table, t11rt::RAM + ram::high_score_table + 240), before);
    EXPECT_EQ(log, (std::vector<std::string>{"sound 69", "script " + std::to_string(0x78F8),
                                             "char 33 at " + std::to_string(0x275E), "wait 600"}));
}

}  // namespace
}  // namespace banka

namespace banka {
namespace {

TEST(BankAEntryPreemption, TheEntryKeepsItsStateAcrossInterrupts) {
    // Every pass turns the stick one step on; the button goes down on every second frame.
    testsupport::LogicHarness h;
    for (u16 a : {0x8CE8, 0x8D2C, 0x8AB6, 0x8B52, 0x8C56, 0x8D74, 0x8D86, 0x8E6A, 0x8E72, 0x8E78, 0x8EA2, 0x8F50,
                  0x8F62, 0xA9FC, 0xBA9A, 0xEAD4})
        h.stand_in("F", a);
    h.stand_in("F", 0x8D50, [&h] {
        const u16 f = u16(h.ram16(ram::frame_count) + 1);
        h.set_ram16(ram::frame_count, f);
        h.set_ram8(ram::input_bits, f & 1 ? 0x80 : 0);
    });
    h.stand_in("F", 0x8E2E, [] { T.r[0] = 1; });
    testsupport::SweepOptions o;
    o.setup = [&h] {
        T.r[6] = STACK_TOP;
        h.select_banks(PAGE_A7, 0x3C00);
        h.set_ram16(u16(ram::high_score_table + 2), 100);
        h.push_args({0, 500, 0});
    };
    o.irq.body = [&h] { h.set_ram16(0x0C10, u16(h.ram16(0x0C10) + 1)); };
    o.syncs = 150;
    const auto sweep = h.sweep(0x45B0, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0C10, 0x0C11}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

}  // namespace
}  // namespace banka
