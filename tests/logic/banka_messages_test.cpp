// Message boxes, the message queue and the on-screen text list (page A7).
#include "banka_support.h"

#include <algorithm>
#include <map>
#include <string>

namespace banka {
namespace {

constexpr u16 MESSAGE_BOX = 0x4D30, EXPIRE_MESSAGES = 0x4B84, SHOW_NEXT_MESSAGE = 0x4C28;
constexpr u16 QUEUE_MESSAGE = 0xA974, DRAW_TILE_BLOCK = 0xEAD4, PRINT_NUMBER_SMALL = 0xBA96;
constexpr u16 RUN_TEXT_SCRIPT = 0xA9FC, FLUSH_TEXT_LIST = 0xA8FE;
constexpr u16 SCRIPTS = 0x2800;  // window B page of scripts and descriptors

u16 arg(int k) { return t11rt::rw(u16(T.r[6] + 2 + 2 * k)); }

class BankABox : public BankA {
protected:
    std::vector<std::pair<u16, u16>> tile_blocks;  // (erase flag, block)
    std::vector<std::vector<u16>> numbers;         // print_number_small: args, cursor, attr

    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A7, 0x0C00);
        h.stand_in("F", DRAW_TILE_BLOCK, [this] { tile_blocks.push_back({arg(0), arg(1)}); });
        h.stand_in("F", PRINT_NUMBER_SMALL, [this] {
            numbers.push_back({arg(0), arg(1), arg(2), arg(3), arg(4), h.ram16(ram::text_cursor),
                               h.ram16(ram::text_attr)});
        });
        // Neither a frame cell (0xE000 and up) nor an erased cell (0) equals 0x1111, so written()
        // finds both kinds.
        std::fill(std::begin(h.board().alpha_ram), std::end(h.board().alpha_ram), 0x1111);
    }
    void descriptor(u16 at, u16 position, u8 rows, u8 columns) {
        h.image.window16(SCRIPTS, at, position);
        h.image.window8(SCRIPTS, u16(at + 2), rows);
        h.image.window8(SCRIPTS, u16(at + 3), columns);
    }
    u16 box(u16 erase, u16 at) {
        T.r[1] = 0x1234;
        T.r[5] = 0x5555;
        run_args(MESSAGE_BOX, {at, erase});
        EXPECT_EQ(T.r[1], 0x1234);
        EXPECT_EQ(T.r[5], 0x5555);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), PAGE_A7);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0C00);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x0C00));
        EXPECT_EQ(h.board().video_page, 0);
        return T.r[0];
    }
    // The cells of the text layer that differ from the fill, by text position.
    std::map<u16, u16> written() const {
        std::map<u16, u16> out;
        for (u16 i = 0; i < 0xC00; ++i)
            if (h.machine->board.alpha_ram[i] != 0x1111) out[u16(2 * i)] = h.machine->board.alpha_ram[i];
        return out;
    }
};

// A box as the frame rule draws it: top row, rows - 2 middle rows, bottom row, each row
// starting 128 bytes below the previous row's start plus (4 - 2 columns) when narrower than 2.
std::map<u16, u16> framed(u16 position, int rows, int columns) {
    std::map<u16, u16> out;
    u16 a = position & 0xFFFE;
    auto row = [&](u16 l, u16 in, u16 r) {
        const u16 start = a;
        out[a] = 0xE000 | l, a += 2;
        for (int k = 0; k < columns - 2; ++k) out[a] = 0xE000 | in, a += 2;
        out[a] = 0xE000 | r, a += 2;
        // With 5 columns the next row starts at start + 128. With 1 column it is start + 4 - 2 +
        // 128, so the box at 0x0300 has rows at 0x0300, 0x0382 and 0x0404.
        a = u16(start + std::max(2, columns) * 2 - 2 * columns + 128);
    };
    row(0x110, 0x111, 0x112);
    // For 0 or 1 rows this loop does not run, but the top and bottom rows are still drawn, so the
    // box has two rows.
    for (int k = 0; k < rows - 2; ++k) row(0x113, 0x87, 0x114);
    row(0x115, 0x116, 0x117);
    return out;
}

TEST_F(BankABox, FramesDrawnAndErased) {
    struct Case {
        u16 position;
        u8 rows, columns;
    };
    // The small sizes separate drawing from erasing: 3 x 1 draws six cells and erases three, 2 x 0
    // draws four and erases none.
    const Case cases[] = {{0x0206, 4, 5}, {0x0A10, 1, 3}, {0x0A10, 0, 2}, {0x0300, 3, 1}, {0x0400, 2, 0},
                          {0x1000, 6, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << int(c.rows) << "x" << int(c.columns));
        SetUp();
        descriptor(0x6100, c.position, c.rows, c.columns);
        EXPECT_EQ(box(0, 0x6100), 0xE000);
        EXPECT_EQ(written(), framed(c.position, c.rows, c.columns));
        EXPECT_EQ(h.ram16(ram::text_attr), 0xE000);
        // Erasing clears rows x columns cells from the position, row by row.
        std::fill(std::begin(h.board().alpha_ram), std::end(h.board().alpha_ram), 0x1111);
        box(1, 0x6100);
        std::map<u16, u16> cleared;
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.columns; ++k) cleared[u16(c.position + 128 * r + 2 * k)] = 0;
        EXPECT_EQ(written(), cleared);
        EXPECT_TRUE(tile_blocks.empty());
    }
}

// box_cover_mask works as a shift register. Drawing shifts it left and brings in bit 0 of the
// descriptor's position: 0x02 becomes 0x05, and 0x81 with an even position becomes 0x02 as the top
// bit drops out. Erasing shifts it right and returns the new mask in r0: 0x03 gives 0x01. The
// panel is redrawn when the mask reaches 0 on level 0.
TEST_F(BankABox, TheNextTicketPanel) {
    descriptor(0x6100, 0x0207, 2, 2);  // bit 0: the box covers the panel
    descriptor(0x6104, 0x0206, 2, 2);
    h.set_ram16(ram::player_stats, 0x5678);
    h.set_ram16(ram::player_stats + 2, 0x0012);
    struct Case {
        u16 erase, at;
        u8 mask, level;
        u16 r0;
        u8 mask_after;
        bool cleared, redrawn;
    };
    const Case cases[] = {
        {0, 0x6100, 0x02, 0, 0xE000, 0x05, true, false},   // draw over the panel: cleared first
        {0, 0x6104, 0x81, 0, 0xE000, 0x02, false, false},  // the mask keeps 8 bits
        {1, 0x6104, 0x01, 0, 0x0000, 0x00, false, true},   // town: the panel comes back
        {1, 0x6104, 0x01, 2, 0x0000, 0x00, false, false},  // park: only the mask shifts
        {1, 0x6104, 0x03, 0, 0x0001, 0x01, false, false},  // an older box still covers it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.erase << " " << int(c.mask) << " " << int(c.level));
        tile_blocks.clear();
        numbers.clear();
        h.set_ram8(ram::box_cover_mask, c.mask);
        h.set_ram8(ram::level, c.level);
        EXPECT_EQ(box(c.erase, c.at), c.r0);
        EXPECT_EQ(h.ram8(ram::box_cover_mask), c.mask_after);
        std::vector<std::pair<u16, u16>> want;
        if (c.cleared) want.push_back({1, 0x5DF6});
        if (c.redrawn) want.push_back({0, 0x5DF6});
        EXPECT_EQ(tile_blocks, want);
        if (c.redrawn) {
            ASSERT_EQ(numbers.size(), 1u);
            // The word at player_stats + 2 is passed before the word at player_stats. The last two
            // values are the cursor and attribute at the moment of the call.
            EXPECT_EQ(numbers[0], (std::vector<u16>{1, 0, 8, 0x0012, 0x5678, 0x3746, 0xA000}));
            EXPECT_EQ(h.ram16(ram::text_attr), 0xA000);
        } else {
            EXPECT_TRUE(numbers.empty());
            EXPECT_EQ(h.ram16(ram::text_attr), 0xE000);
        }
    }
}

// The message jobs with the box drawing, the script interpreter and the list flush standing in.
class BankAMessages : public BankA {
protected:
    std::vector<std::string> log;  // "box S", "tile T", "script S table", "flush"

    // Starts with an empty list: text_list_last is the index of the last entry, and 0xFF is -1 as
    // a signed byte.
    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A7, 0x0C00);
        h.set_ram8(ram::text_list_last, 0xFF);
        h.set_ram16(ram::text_table, 0x5AC8);
        // The jobs call the box routine to erase, so the flag must be 1, and window B must show
        // SCRIPTS for the descriptor to be readable.
        h.stand_in("A7", MESSAGE_BOX, [this] {
            EXPECT_EQ(h.ram16(ram::bank_b_copy), SCRIPTS);
            EXPECT_EQ(arg(0), 1);
            log.push_back("box " + std::to_string(arg(1)));
        });
        h.stand_in("F", DRAW_TILE_BLOCK, [this] { log.push_back("tile " + std::to_string(arg(1))); });
        // The text table is looked at during the call, because it is put back by the time show()
        // returns.
        h.stand_in("F", RUN_TEXT_SCRIPT, [this] {
            log.push_back("script " + std::to_string(arg(0)) + (h.ram16(ram::text_table) == 0x5CD2 ? " hint" : ""));
        });
        h.stand_in("F", FLUSH_TEXT_LIST, [this] {
            log.push_back("flush");
            h.set_ram8(ram::text_list_last, 0xFF);
        });
        // Scripts 0x6000 + 0x10 k: box descriptors, except 0x6F00, a tile block's script.
        h.image.window16(SCRIPTS, 0x6F00, 0x7400);
    }
    void queue(u16 script, u16 time, u16 flush = 0) { run_args(QUEUE_MESSAGE, {script, time, flush}); }
    void show() { run(SHOW_NEXT_MESSAGE); }
    void expire() { run(EXPIRE_MESSAGES); }
    // The list as (script, expiry) pairs.
    std::vector<std::pair<u16, u16>> list() const {
        std::vector<std::pair<u16, u16>> out;
        for (int i = 0; i <= s8(h.ram8(ram::text_list_last)); ++i)
            out.push_back({h.ram16(u16(ram::text_list + 2 * i)), h.ram16(u16(ram::text_list_expiry + 2 * i))});
        return out;
    }
    // Puts entries straight into the list.
    void entries(std::vector<std::pair<u16, u16>> const& e) {
        for (size_t i = 0; i < e.size(); ++i) {
            h.set_ram16(u16(ram::text_list + 2 * i), e[i].first);
            h.set_ram16(u16(ram::text_list_expiry + 2 * i), e[i].second);
        }
        h.set_ram8(ram::text_list_last, u8(e.size() - 1));
    }
};

// The queue holds three scripts, but the flush and table bits still move along when the fourth
// call replaces 0x6020. From the second message shown they run one behind: 0x6010 appears without
// the hint table it was queued with, and 0x6000 gets that table and no flush. Expiry is clock plus
// display time in 16 bits: 0xFFFE + 6 wraps to 4.
TEST_F(BankAMessages, QueuedMessagesAreShownNewestFirstWithTheirBits) {
    show();
    EXPECT_TRUE(log.empty()) << "queue index 0 is never filled";
    h.set_ram16(ram::message_clock, 0xFFFE);
    queue(0x6000, 5, 1);
    h.set_ram16(ram::text_table, 0x5CD2);
    queue(0x6010, 3);
    h.set_ram16(ram::text_table, 0x5AC8);
    queue(0x6020, 4);
    queue(0x6030, 6, 1);  // a fourth replaces the third
    EXPECT_EQ(h.ram8(ram::queued_count), 3);
    for (int k = 0; k < 4; ++k) show();
    // 0x6030 with its own bits; 0x6010 with the bits of 0x6020; 0x6000 with those of 0x6010.
    EXPECT_EQ(log, (std::vector<std::string>{"flush", "script " + std::to_string(0x6030),
                                             "script " + std::to_string(0x6010),
                                             "script " + std::to_string(0x6000) + " hint"}));
    EXPECT_EQ(list(), (std::vector<std::pair<u16, u16>>{{0x6030, 4}, {0x6010, 1}, {0x6000, 3}}));
    EXPECT_EQ(h.ram8(ram::queued_count), 0);
    EXPECT_EQ(h.ram16(ram::text_table), 0x5AC8);
    EXPECT_EQ(h.ram16(ram::message_clock), 0xFFFE) << "showing does not advance the clock";
}

// Eight entries fill the list, so show() drops entry 0 first. That is 0x6F00, which must be erased
// as tile block 0x7400 and not as a box. The others move down one slot, and the new message goes
// in last.
TEST_F(BankAMessages, ANinthMessageErasesTheOldestEntry) {
    std::vector<std::pair<u16, u16>> e;
    for (u16 k = 0; k < 8; ++k) e.push_back({u16(k ? 0x6000 + 0x10 * k : 0x6F00), u16(100 + k)});
    entries(e);
    queue(0x6100, 7);
    show();
    EXPECT_EQ(log, (std::vector<std::string>{"tile " + std::to_string(0x7400), "script " + std::to_string(0x6100)}));
    e.erase(e.begin());
    e.push_back({0x6100, 7});
    EXPECT_EQ(list(), e);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0C00);
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x0C00));
}

// expire() adds one to the clock, then erases entries whose expiry equals it. The expected results
// fit one pass over the slots in use at the start, where a removal moves later entries down while
// the index still goes on. With expiries 5, 7, 8, 5, slot 0 erases A, leaving B, C, D and an old
// copy of D in slot 3. Slot 2 erases D, slot 3 erases the copy, and each shortens the list by one,
// so B remains.
TEST_F(BankAMessages, EntriesExpireOnTheirClockValue) {
    struct Case {
        const char* what;
        std::vector<std::pair<u16, u16>> entries;  // (script, expiry); the clock becomes 5
        std::vector<u16> erased;
        std::vector<std::pair<u16, u16>> left;
    };
    const u16 A = 0x6000, B = 0x6010, C = 0x6020, D = 0x6030;
    const Case cases[] = {
        {"one due", {{A, 9}, {B, 5}, {C, 7}}, {B}, {{A, 9}, {C, 7}}},
        {"adjacent, not last: the second is skipped", {{A, 5}, {B, 5}, {C, 7}}, {A}, {{B, 5}, {C, 7}}},
        {"adjacent, the second last", {{A, 9}, {B, 5}, {C, 5}}, {B, C}, {{A, 9}}},
        {"the first and the last with others between", {{A, 5}, {B, 7}, {C, 8}, {D, 5}}, {A, D, D},
         {{B, 7}}},
        {"three at once", {{A, 5}, {B, 5}, {C, 5}}, {A, C, C}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        entries(c.entries);
        h.set_ram16(ram::message_clock, 4);
        expire();
        std::vector<std::string> want;
        for (u16 s : c.erased) want.push_back("box " + std::to_string(s));
        EXPECT_EQ(log, want);
        EXPECT_EQ(list(), c.left);
        EXPECT_EQ(h.ram16(ram::message_clock), 5);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0C00);
    }
    // "the first and the last": the entry before the last leaves the list without an erase.
    entries({{A, 5}, {B, 7}, {C, 8}, {D, 5}});
    h.set_ram16(ram::message_clock, 4);
    expire();
    EXPECT_EQ(s8(h.ram8(ram::text_list_last)), 0);
    // An empty list: nothing happens, the clock stands.
    h.set_ram8(ram::text_list_last, 0xFF);
    log.clear();
    expire();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(h.ram16(ram::message_clock), 5);
}

// The expiry is clock + 1, which the very next run reaches.
TEST_F(BankAMessages, ADisplayTimeOfOneEndsAtTheNextRun) {
    queue(0x6000, 1);
    show();
    expire();
    EXPECT_EQ(s8(h.ram8(ram::text_list_last)), -1);
    EXPECT_EQ(log.back(), "box " + std::to_string(0x6000));
}

TEST(BankAMessagePreemption, ExpiryKeepsItsStateAcrossInterrupts) {
    testsupport::LogicHarness h;
    h.stand_in("A7", MESSAGE_BOX, [&h] { h.set_ram16(0x0C00, u16(h.ram16(0x0C00) + t11rt::rw(u16(T.r[6] + 4)))); });
    testsupport::SweepOptions o;
    o.setup = [&h] {
        T.r[6] = STACK_TOP;
        h.select_banks(PAGE_A7, 0x0C00);
        // Expiries 5, 5, 9, 5 against a clock going to 5 make the pass both remove and keep
        // entries.
        const u16 e[][2] = {{0x6000, 5}, {0x6010, 5}, {0x6020, 9}, {0x6030, 5}};
        for (int i = 0; i < 4; ++i) {
            h.set_ram16(u16(ram::text_list + 2 * i), e[i][0]);
            h.set_ram16(u16(ram::text_list_expiry + 2 * i), e[i][1]);
        }
        h.set_ram8(ram::text_list_last, 3);
        h.set_ram16(ram::message_clock, 4);
    };
    o.irq.body = [&h] { h.set_ram16(0x0C10, u16(h.ram16(0x0C10) + 1)); };
    const auto sweep = h.sweep(EXPIRE_MESSAGES, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0C10, 0x0C11}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

}  // namespace
}  // namespace banka
