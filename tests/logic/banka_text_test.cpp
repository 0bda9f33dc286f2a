// Ticket-symbol text blocks (page A5) and the credit lines between games (page A7).
#include "banka_support.h"

namespace banka {
namespace {

constexpr u16 DRAW_TEXT_BLOCK_3X3 = 0x4984, CREDIT_MESSAGES = 0x5A7E;

// Argument k of a stood-in call. The word at r6 is the return address, so argument 0 sits at r6 +
// 2 and argument 4 at r6 + 10.
u16 arg(int k) { return t11rt::rw(u16(T.r[6] + 2 + 2 * k)); }

TEST_F(BankA, TextBlocksDrawByBlockSlotAndColumn) {
    // Eighteen cell codes fill 0x495C to 0x497F, nine for each of two blocks, and the two origin
    // words follow directly. Because the codes are numbered in order, a drawn cell tells which
    // table entry it came from.
    for (int i = 0; i < 18; ++i) a5_16(u16(0x495C + 2 * i), u16(0x0300 + i));
    a5_16(0x4980, 0x0100);
    a5_16(0x4982, 0x0140);
    struct Case {
        u16 block, slot, origin;
        int first;  // first cell code
    };
    // Block 5 must draw the same nine codes as block 1, since the table holds no third set.
    for (const Case& c : {Case{0, 1, 0, 0}, Case{1, 4, 0, 9}, Case{5, 2, 1, 9}}) {
        SCOPED_TRACE(testing::Message() << c.block << " " << c.slot << " " << c.origin);
        std::fill(std::begin(h.board().alpha_ram), std::end(h.board().alpha_ram), 0);
        h.set_ram16(ram::text_attr, 0x8000);
        T.r[1] = 0x1111;
        T.r[3] = 0x3333;
        run_args(DRAW_TEXT_BLOCK_3X3, {c.origin, c.slot, c.block});
        // Slots count from 1 and each is three rows of 128 bytes, so the base 0x1E80 is 0x2000
        // less one slot. Slot 2 with origin 1 gives 768 + 0x0140 + 0x1E80 = 0x22C0.
        const u16 top = u16(384 * c.slot + (c.origin ? 0x0140 : 0x0100) + 0x1E80);
        int set = 0;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(h.board().alpha_ram[(top + 128 * r + 2 * k - 0x2000) / 2], 0x8300 + c.first + 3 * r + k)
                    << r << " " << k;
        // The nine matches above would miss a stray write elsewhere. The count catches it, and it
        // holds only because alpha RAM is cleared for each case.
        for (u16 w : h.board().alpha_ram) set += w != 0;
        EXPECT_EQ(set, 9);
        // r0 ends on the block's third row, while the cursor ends one row below the block, which
        // is the same column of the next slot.
        EXPECT_EQ(T.r[0], top + 256);
        EXPECT_EQ(h.ram16(ram::text_cursor), top + 384);
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[3], 0x3333);
        EXPECT_EQ(h.board().video_page, 0);
    }
}

class BankACredits : public BankA {
protected:
    std::vector<u16> strings;
    std::vector<std::vector<u16>> numbers;

    void SetUp() override {
        BankA::SetUp();
        page(PAGE_A7);
        h.board().select_video_page(0);  // the caller's text page
        // Each string leaves the cursor 40 bytes into row 0x10 + its number.
        h.stand_in("F", 0x8B04, [this] {
            strings.push_back(T.r[0]);
            h.set_ram16(ram::text_cursor, u16(0x2000 + 128 * (0x10 + T.r[0] % 16) + 40));
        });
        h.stand_in("F", 0xBA96, [this] {
            // The cursor is recorded before it moves on, so the last entry is where the number
            // begins. The next line then steps two cells, and that is where the glyph pair has to
            // land.
            numbers.push_back({arg(0), arg(1), arg(2), arg(3), arg(4), h.ram16(ram::text_cursor)});
            h.set_ram16(ram::text_cursor, u16(h.ram16(ram::text_cursor) + 4));
        });
        const u8 thresholds[] = {2, 0, 3};          // modes 0-2; mode 3 reads the first glyph start
        for (int m = 0; m < 3; ++m) h.image.window8(PAGE_A7, u16(0x5A46 + m), thresholds[m]);
        const u8 starts[] = {4, 0, 6, 2};
        // The state's low two bits pick a start, and each quarter left over after the first adds
        // 2. Count 7 in state 0 leaves 3, so 4 + 2 * 2 = 8; state 0x1F uses start 3, so count 9
        // gives 2.
        for (int k = 0; k < 4; ++k) h.image.window8(PAGE_A7, u16(0x5A49 + k), starts[k]);
        for (int k = 0; k < 12; ++k) h.image.window16(PAGE_A7, u16(0x5A4E + 2 * k), u16(0x0400 + k));
    }
};

TEST_F(BankACredits, TheCreditCountLine) {
    struct Case {
        u8 count, state;
        std::vector<u16> strings;
        int glyph;  // first glyph index, -1 none
    };
    const Case cases[] = {
        {4, 0, {0x53, 0x52}, -1},
        {5, 0, {0x53, 0x5A, 0x52}, 4},
        {7, 0, {0x53, 0x5A, 0x52}, 8},
        {6, 2, {0x53, 0x5A, 0x52}, 8},
        {3, 1, {0x53, 0x52}, 4},
        {9, 0x1F, {0x53, 0x5A, 0x52}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.count) << " " << int(c.state));
        strings.clear();
        numbers.clear();
        std::fill(std::begin(h.board().alpha_ram), std::end(h.board().alpha_ram), 0);
        h.set_ram8(ram::credits, c.count);
        h.set_ram8(ram::credits + 1, c.state);
        h.set_ram16(ram::text_attr, 0);
        run_args(CREDIT_MESSAGES, {0, 0});
        EXPECT_EQ(strings, c.strings);
        // String 0x5A joins the line only above a count of 4, and the cursor comes from the last
        // string before the number. Count 5 ends at 0x2D28, so the number starts 24 bytes back at
        // 0x2D10 and the glyph pair at 0x2D14.
        const u16 line_end = u16(0x2000 + 128 * (0x10 + (c.count > 4 ? 0x5A : 0x53) % 16) + 40);
        ASSERT_EQ(numbers.size(), 1u);
        EXPECT_EQ(numbers[0], (std::vector<u16>{0, 1, 2, 0, u16(c.count >> 2), u16(line_end - 24)}));
        const u16 at = u16((line_end - 24 + 4 - 0x2000) / 2);
        int set = 0;
        for (u16 w : h.board().alpha_ram) set += w != 0;
        if (c.glyph < 0) {
            EXPECT_EQ(set, 0);
        } else {
            EXPECT_EQ(h.board().alpha_ram[at], 0xE400 + c.glyph);
            EXPECT_EQ(h.board().alpha_ram[at + 1], 0xE401 + c.glyph);
            EXPECT_EQ(set, 2);
        }
        EXPECT_EQ(h.ram16(ram::text_attr), 0xE000);
    }
}

TEST_F(BankACredits, TheSettingsLineAndTheClosingLine) {
    struct Case {
        u16 closing;
        u8 count, state, switches;
        std::vector<u16> strings;
    };
    // The top two bits of switches are the mode, which picks string 0x54, 0x55 or 0x56; 0xBF is
    // still mode 2. Free play needs all three top bits of state, so 0xC0 does not count. With
    // closing 0 the last string is 0x52 whatever the count.
    const Case cases[] = {
        {0, 0, 0xE0, 0x40, {0x59, 0x52}},   // free play: string 0x59 whatever the mode
        {0, 0, 0xC0, 0x40, {0x55, 0x52}},   // mode 1 without 0x58
        {0, 0, 0x00, 0x00, {0x54, 0x58, 0x52}},
        {0, 0, 0x00, 0xBF, {0x56, 0x58, 0x52}},
        {1, 4, 0x00, 0x00, {0x54, 0x58, 0x4F}},  // N = 2: 4 >= 2 N
        {1, 3, 0x00, 0x00, {0x54, 0x58, 0x50}},  // N <= 3 < 2 N
        {1, 1, 0x00, 0x00, {0x54, 0x58, 0x51}},
        {1, 0, 0x00, 0x40, {0x55, 0x4F}},        // N = 0: every count
        {1, 5, 0x00, 0x80, {0x56, 0x58, 0x50}},  // N = 3
        {1, 4, 0xE0, 0xC0, {0x59, 0x50}},        // mode 3: N = 4, the first glyph start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.closing << " " << int(c.count) << " " << int(c.switches));
        strings.clear();
        h.set_ram8(ram::credits, c.count);
        h.set_ram8(ram::credits + 1, c.state);
        h.set_ram8(ram::switch_settings, c.switches);
        run_args(CREDIT_MESSAGES, {c.closing, 1});
        EXPECT_EQ(strings, c.strings);
        // The list is not cleared between cases, so a number drawn in an earlier case would fail
        // here too.
        EXPECT_TRUE(numbers.empty());
    }
}

}  // namespace
}  // namespace banka

namespace banka {
namespace {

TEST(BankATextPreemption, ATextBlockKeepsItsStateAcrossInterrupts) {
    testsupport::LogicHarness h;
    testsupport::SweepOptions o;
    o.setup = [&h] {
        T.r[6] = STACK_TOP;
        h.select_banks(PAGE_A5, 0x3C00);
        for (int i = 0; i < 18; ++i) h.image.window16(PAGE_A5, u16(0x495C + 2 * i), u16(0x0300 + i));
        h.image.window16(PAGE_A5, 0x4980, 0x0100);
        h.set_ram16(ram::text_attr, 0x8000);
        // The order is origin, slot, block. Origin 0 reads only the word at 0x4980, so 0x4982
        // needs no value.
        h.push_args({0, 2, 1});
    };
    o.irq.body = [&h] { h.set_ram16(0x0C10, u16(h.ram16(0x0C10) + 1)); };
    const auto sweep = h.sweep(0x4984, o);
    ASSERT_TRUE(sweep.plain.finished);
    // A sweep with few or no interrupted runs would pass the comparison without proving anything.
    ASSERT_GT(sweep.runs.size(), 20u);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0C10, 0x0C11}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

}  // namespace
}  // namespace banka
