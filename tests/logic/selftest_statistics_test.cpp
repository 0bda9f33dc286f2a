// The operator statistics of page B6: times printed and averaged, bar-chart pages and their
// sequence with the sound CPU's statistics block.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 PRINT_TIME = 0x68E2, DIVIDE_TIME = 0x6938, DRAW_BAR_TABLE = 0x6FAE;
constexpr u16 STATISTICS_SCREENS = 0x6F48;
constexpr u16 DRAW_STRING_LARGE = 0x8AB6, DRAW_STRING_SMALL = 0x8B04, DRAW_LARGE_CHAR = 0x8B52;
constexpr u16 PRINT_NUMBER_SMALL = 0xBA96, WAIT_BUTTON_PRESS = 0x8D60;
constexpr u16 SEND_SOUND_COMMAND = 0x8EA2, READ_SOUND_BYTES = 0x8F0C, SHOW_SOUND_FAULT = 0x8A9E;
constexpr u16 B6 = 0x2800, RECORD = 0x0700, RESULT = 0x0710;

class SelftestStatistics : public testing::Test {
protected:
    LogicHarness h;
    void SetUp() override {
        T.r[6] = 0x0F00;
        h.select_banks(0x3800, B6);
    }
    u16 cell(u16 address) { return h.board().alpha_ram[((address - 0x2000) / 2) % 0xC00]; }
    // A time is three words in a row, in the order in which they are printed: 12, 5, 9 appears as
    // 0012:05:09.
    void put_time(u16 at, u16 w0, u16 w1, u16 w2) {
        h.set_ram16(at, w0);
        h.set_ram16(u16(at + 2), w1);
        h.set_ram16(u16(at + 4), w2);
    }
};

// print_time through the real number printer: large characters recorded as text ('~' for a
// filler), cursor two cells a character.
TEST_F(SelftestStatistics, PrintTimeFieldsOfFourAndTwoDigits) {
    // Builds the powers of ten that the real number printer reads, as 32-bit values with the high
    // word first: 10^9 = 0x3B9ACA00 is stored as 0x3B9A, 0xCA00. The all-ones pair at 0xBA92
    // follows directly after the tenth.
    u32 p = 1;
    for (int k = 0; k < 10; ++k, p *= 10) {
        h.image.fixed16(u16(0xBA6A + 4 * k), u16(p >> 16));
        h.image.fixed16(u16(0xBA6C + 4 * k), u16(p));
    }
    h.image.fixed_words(0xBA92, {0xFFFF, 0xFFFF});
    std::string out;
    // Both character writers get the same recorder, so the text comes out in the order drawn,
    // whichever of them the printer uses.
    for (u16 writer : {DRAW_LARGE_CHAR, u16(0x8C56)}) {
        h.stand_in("F", writer, [&] {
            const u8 c = u8(T.r[0]);
            // Code 0 would be invisible in a failure message, so it is written as '~'. None is
            // expected: short fields are padded with '0'.
            out += c == 0 ? '~' : char(c);
            h.set_ram16(ram::text_cursor, u16(h.ram16(ram::text_cursor) + 4));
        });
    }
    struct Case {
        u16 w0, w1, w2;
        std::string printed;
    };
    const Case cases[] = {
        {12, 5, 9, "0012:05:09"},
        {0, 0, 0, "0000:00:00"},
        {12345, 59, 0x3B07, "2345:59:07"},   // five digits in four; only the low bytes count
    };
    for (const Case& c : cases) {
        out.clear();
        put_time(RECORD, c.w0, c.w1, c.w2);
        h.set_ram16(ram::text_cursor, 0x2100);
        for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x1000 * r);
        T.r[6] = 0x0F00;
        h.push_args({RECORD});
        ASSERT_TRUE(h.call(PRINT_TIME).finished);
        EXPECT_EQ(out, c.printed);
        // The routine leaves its one argument word on the stack, so R6 ends 2 below the start.
        EXPECT_EQ(T.r[6], 0x0F00 - 2);
        for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x1000 * r)) << r;
    }
}

// The T-11 arithmetic of divide_time: 16-bit signed, quotients truncated toward zero.
std::vector<u16> divide_model(s16 w0, s16 w1, s16 w2, s16 n) {
    // No games gives a zero time, and the early return also keeps the C++ division from a zero
    // divisor.
    if (n == 0) return {0, 0, 0};
    auto div = [](s16 a, s16 b) { return s16(a / b); };
    auto mod = [](s16 a, s16 b) { return s16(a % b); };
    const s16 r0 = div(w0, n);
    // The cast wraps as a 16-bit register does. For 999:00:00 / 1000 the remainder 999 x 60 =
    // 59940 becomes -5596, so the second field is -5; the rest, -596 x 60 = -35760, wraps to 29776
    // and gives 29.
    const s16 t = s16(mod(w0, n) * 60 + w1);
    const s16 r1 = div(t, n);
    const s16 u = s16(mod(t, n) * 60 + w2);
    s16 r2 = div(u, n);
    // Only the last field is corrected. With n = 1, 5:17:-5 becomes 5:17:55, while a negative
    // first or second field stays as it is.
    if (r2 < 0) r2 = s16(r2 + 60);
    return {u16(r0), u16(r1), u16(r2)};
}

TEST_F(SelftestStatistics, DivideTimeCarriesRemaindersAtSixty) {
    struct Case {
        s16 w0, w1, w2, n;
    };
    const Case cases[] = {
        {1, 30, 0, 4},       // 1:30:00 / 4 = 0:22:30
        {7, 0, 59, 0},       // no games: 0:00:00
        {5, 17, -5, 1},      // n = 1 copies, the last field corrected by 60
        {100, 59, 59, 7},
        {999, 0, 0, 1000},   // (w0 mod n) x 60 overflows 16 bits
        {999, 30, 40, 600},
        {-100, 20, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w0 << " " << c.w1 << " " << c.w2 << " / " << c.n);
        put_time(RECORD, u16(c.w0), u16(c.w1), u16(c.w2));
        // Filled with a value that no case produces, so a word the routine fails to write shows
        // up.
        put_time(RESULT, 0x7777, 0x7777, 0x7777);
        T.r[6] = 0x0F00;
        h.push_args({RECORD, u16(c.n), RESULT});
        ASSERT_TRUE(h.call(DIVIDE_TIME).finished);
        EXPECT_EQ(T.r[6], 0x0F00 - 6) << "the arguments stay";
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::vector<u16>{h.ram16(RESULT), h.ram16(RESULT + 2), h.ram16(RESULT + 4)}),
                  divide_model(c.w0, c.w1, c.w2, c.n));
    }
    // Checks the model against a result worked by hand: 1 / 4 leaves 1, then 60 + 30 = 90 gives 22
    // and leaves 2, then 120 / 4 = 30.
    EXPECT_EQ(divide_model(1, 30, 0, 4), (std::vector<u16>{0, 22, 30}));
}

// draw_bar_table with recording string and number stand-ins: each row label puts the cursor
// at row 2i, column 10; the number takes four cells.
class SelftestBars : public SelftestStatistics {
protected:
    std::vector<u16> large, small;
    std::vector<std::vector<u16>> numbers;

    void SetUp() override {
        // The base set-up is called first because it provides the stack pointer and the banks.
        SelftestStatistics::SetUp();
        h.stand_in("F", DRAW_STRING_LARGE, [this] { large.push_back(T.r[0]); });
        h.stand_in("F", DRAW_STRING_SMALL, [this] {
            small.push_back(T.r[0]);
            // The first small string is the heading and does not move the cursor. After that the
            // size of the list picks the row, so the list must be emptied before each run or the
            // labels land too low.
            if (small.size() > 1) h.set_ram16(ram::text_cursor, u16(0x2000 + 256 * (small.size() - 1) + 20));
        });
        h.stand_in("F", PRINT_NUMBER_SMALL, [this] {
            std::vector<u16> args;
            for (int k = 0; k < 5; ++k) args.push_back(h.ram16(u16(T.r[6] + 2 + 2 * k)));
            numbers.push_back(args);
            h.set_ram16(ram::text_cursor, u16(h.ram16(ram::text_cursor) + 8));
        });
    }
    // Runs the routine once with fresh recordings and checks that R1 to R5 survive. The arguments
    // are pushed in the order written, so placement ends up next to the return address; all three
    // words stay on the stack.
    void draw(u16 placement, u16 rows, u16 title) {
        large.clear();
        small.clear();
        numbers.clear();
        for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x1000 * r);
        T.r[6] = 0x0F00;
        h.push_args({title, rows, placement});
        ASSERT_TRUE(h.call(DRAW_BAR_TABLE).finished);
        EXPECT_EQ(T.r[6], 0x0F00 - 6);
        for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x1000 * r)) << r;
    }
};

TEST_F(SelftestBars, BarsOfEighthsUnderOrBesideTheirCounts) {
    // The values try the edges of a cell: none, exactly one, one short of two, two and one over.
    // 0x8000 is negative as a signed word.
    const std::vector<u16> counts = {0, 8, 15, 17, 0x8000, 100};
    for (size_t i = 0; i < counts.size(); ++i) h.set_ram16(u16(0x0380 + 2 * i), counts[i]);
    for (u16 placement : {0, 1}) {
        SCOPED_TRACE(placement);
        h.set_ram16(ram::text_number_args + 2, 0x0380);
        draw(placement, u16(counts.size()), 2);
        EXPECT_EQ(large, (std::vector<u16>{1, 2}));
        EXPECT_EQ(small, (std::vector<u16>{0, 3, 4, 5, 6, 7, 8}));
        // The routine moves the data pointer on by one word a row, from 0x0380 to 0x038C here, so
        // a following page can go on from there.
        EXPECT_EQ(h.ram16(ram::text_number_args + 2), 0x0380 + 2 * counts.size());
        for (size_t i = 0; i < counts.size(); ++i) {
            EXPECT_EQ(numbers[i], (std::vector<u16>{1, 1, 4, 0, counts[i]})) << i;
            const int row = 2 * int(i + 1);
            // Beside the count, the bar starts at column 14: column 10 from the label plus the
            // four cells of the number. Under it, the bar starts at column 0 of the next row.
            u16 at = placement ? u16(0x2000 + 128 * row + 28) : u16(0x2000 + 128 * (row + 1));
            s16 v = s16(counts[i]);
            // Every full eight is one cell of 0x0096, and the rest picks the end cell: 17 gives
            // two full cells and 0x009D, while 8 gives one and 0x009E. 0x8000 counts as -32768, so
            // it has no full cell and its end cell is 0x009E + 0x8000 = 0x809E.
            for (; v >= 8; v = s16(v - 8), at = u16(at + 2)) ASSERT_EQ(cell(at), 0x0096) << i;
            EXPECT_EQ(cell(at), u16(0x009E - v)) << i;
            EXPECT_EQ(cell(u16(at + 2)), 0) << i;
            if (i + 1 == counts.size()) {
                EXPECT_EQ(h.ram16(ram::text_cursor), at) << "left on the end cell";
            }
        }
    }
    // No rows: the three headings only.
    draw(0, 0, 9);
    EXPECT_EQ(large, (std::vector<u16>{1, 9}));
    EXPECT_EQ(small, (std::vector<u16>{0}));
    EXPECT_TRUE(numbers.empty());
}

TEST_F(SelftestBars, SweepOfABarPage) {
    h.stand_in("F", 0x8D2C);  // the text-layer clear: 3072 sync points of its own
    testsupport::SweepOptions o;
    // Each run needs the same start. The data pointer is set again because the routine moves it,
    // and the small-string list is emptied because its size places the labels.
    o.setup = [this] {
        small.clear();
        h.select_banks(0x3800, B6);
        h.set_ram16(ram::text_number_args + 2, 0x0380);
        // The count 20 gives two full cells and a rest of 4, and 3 gives an end cell alone, so the
        // runs pass through both kinds of row.
        h.set_ram16(0x0380, 20);
        h.set_ram16(0x0382, 3);
        T.r[6] = 0x0F00;
        h.push_args({2, 2, 0});
    };
    o.irq.body = [this] { h.set_ram16(0x0700, u16(h.ram16(0x0700) + 1)); };
    auto sweep = h.sweep(DRAW_BAR_TABLE, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    // Both bytes are left out, since the interrupt counts in a whole word.
    ignore.ram = {{0x0700, 0x0701}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

TEST_F(SelftestStatistics, StatisticsScreensAskForTheBlockAndShowTwoPages) {
    std::vector<std::string> seen;
    auto note = [&](std::string s) { seen.push_back(s); };
    h.stand_in("F", 0x8D2C, [&] { note("clear"); });
    h.stand_in("F", SEND_SOUND_COMMAND, [&] { note("send " + std::to_string(h.ram16(u16(T.r[6] + 2)))); });
    // Takes the destination and the length from the stack and fills the block with 0, 1, 2 and so
    // on.
    h.stand_in("F", READ_SOUND_BYTES, [&] {
        const u16 to = h.ram16(u16(T.r[6] + 2)), n = h.ram16(u16(T.r[6] + 4));
        note("read " + std::to_string(n) + " to " + std::to_string(to));
        for (u16 k = 0; k < n; ++k) h.set_ram8(u16(to + k), u8(k));
    });
    h.stand_in("F", SHOW_SOUND_FAULT, [&] { note("fault"); });
    h.stand_in("F", DRAW_STRING_LARGE, [&] { note("string " + std::to_string(T.r[0])); });
    h.stand_in("F", WAIT_BUTTON_PRESS, [&] { note("wait"); });
    h.stand_in("B6", DRAW_BAR_TABLE, [&] {
        note("page " + std::to_string(h.ram16(u16(T.r[6] + 2))) + " " +
             std::to_string(h.ram16(u16(T.r[6] + 4))) + " " + std::to_string(h.ram16(u16(T.r[6] + 6))) +
             " from " + std::to_string(h.ram16(ram::text_number_args + 2)));
        // Moves the pointer as the real routine would for 18 rows of one word each, because the
        // screen relies on it for the second page.
        h.set_ram16(ram::text_number_args + 2, u16(h.ram16(ram::text_number_args + 2) + 36));
    });
    // With an error set the fault display comes in after the read, yet both pages are still shown.
    for (u8 error : {0, 2}) {
        seen.clear();
        h.set_ram8(ram::sound_error, error);
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(STATISTICS_SCREENS).finished);
        std::vector<std::string> want = {"clear", "send 21", "read 90 to 880"};
        if (error) want.push_back("fault");
        // The first page ends at 890 + 36 = 926 and the second starts at 930, so the screen itself
        // skips two words between them. The second ends at 966 = 0x03C6, still inside the block of
        // 90 bytes from 880.
        for (auto s : {"page 0 18 2 from 890", "wait", "page 0 18 2 from 930", "string 24", "wait"})
            want.push_back(s);
        EXPECT_EQ(seen, want);
        EXPECT_EQ(T.r[6], 0x0F00);
        EXPECT_EQ(h.ram16(ram::text_table), 0x5BBC);
        EXPECT_EQ(h.ram16(ram::text_number_args + 2), 0x03C6);
    }
}

}  // namespace
