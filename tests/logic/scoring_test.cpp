// Scoring with awards and tickets, the player swap and the start button of the high fixed
// program.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 ADD_SCORE = 0xEF24, SWAP_PLAYERS = 0xE730, QUERY_BUTTON = 0xE78E;
constexpr u16 ADD_TICKETS = 0x72CA;  // B3
constexpr u16 WAIT_VBLANK = 0x8D50, SET_BUSY = 0x8E6A, CLEAR_BUSY = 0x8E72;
constexpr u16 SEND = 0x8EA2, READ = 0x8ED2, EXPECT_AA = 0x8F50, EXPECT_55 = 0x8F62;
constexpr u16 A7 = 0x3800, B3 = 0x3C00;

u16 arg0() { return t11rt::rw(static_cast<u16>(T.r[6] + 2)); }

// Counts ticket requests twice, as recorded arguments and in park_tickets. The banks selected,
// 0x1000 and 0x1400, differ from the words of A7 and B3, so a routine that pages those in without
// putting the caller's back is caught.
class ScoreAwards : public testing::Test {
protected:
    LogicHarness h;
    std::vector<u16> ticket_args;
    void SetUp() override {
        // Award step k = 100 x k.
        for (int k = 0; k < 10; ++k) h.image.window16(A7, u16(0x5212 + 2 * k), u16(100 * k));
        // Spoils text_attr as a side effect: the later check for 0x1234 passes only if the score
        // routine keeps the word across this call.
        h.stand_in("B3", ADD_TICKETS, [this] {
            ticket_args.push_back(arg0());
            t11rt::RAM[ram::park_tickets]++;
            t11rt::ww(ram::text_attr, 0xDEAD);
        });
        T.r[6] = 0x0F00;
        h.select_banks(0x1000, 0x1400);
    }
    // 32-bit values lie low word first: 0x20064 is stored as 0x0064 at the address and 0x0002 two
    // bytes on. get32 joins them in the same order.
    void set32(u16 address, u32 v) {
        h.set_ram16(address, u16(v));
        h.set_ram16(u16(address + 2), u16(v >> 16));
    }
    u32 get32(u16 address) { return h.ram16(address) | u32(h.ram16(u16(address + 2))) << 16; }
};

// While the score is at or past the threshold, the threshold grows by one step and the check
// repeats. For 450 points against 100 it goes 100, 200, 400, 700: three awards. The step's entry
// follows the award count after it was raised, and that count stops at 4. With options 1 the entry
// is one further, so 10 grows by 500 twice to 1010.
TEST_F(ScoreAwards, EveryThresholdReachedIsAnAwardWithItsStep) {
    struct Case {
        u32 score, threshold;
        u16 points;
        u8 awards_before, options, state;
        u32 score_after, threshold_after;
        u8 awards_after;
        int tickets;
        u16 r0;
    };
    const Case cases[] = {
        {0, 1000, 999, 0, 0, 1, 999, 1000, 0, 0, 0},          // one below: no award
        {0, 1000, 1000, 0, 0, 1, 1000, 1100, 1, 1, 0},        // exactly at the threshold
        {0, 100, 450, 0, 0, 1, 450, 700, 3, 3, 0},            // steps 100, 200, 300
        {0, 10, 600, 4, 1, 1, 600, 1010, 4, 2, 0},            // held at 4: entry 5 twice
        {0, 100, 450, 0, 0, 5, 450, 700, 3, 0, 0},            // state 5: no tickets
        {500, 500, 0, 2, 0, 1, 500, 800, 3, 1, 0},            // 0 points still checks
        {0x1FFFF, 0x20000, 1, 0, 0, 1, 0x20000, 0x20064, 1, 1, 0},  // carry into the high word
        {0, 0x30000, 5, 0, 0, 1, 5, 0x30000, 0, 0, 2},        // R0: the difference's high word
        {0x7000, 0x7000, 0xFFFF, 3, 0, 1, 0x16FFF, 0x17040, 4, 164, 0},  // 164 steps of 400
    };
    for (const Case& c : cases) {
        // Set up again for each case because a call leaves its argument on the stack: R6 would
        // otherwise sink by two each time and miss 0x0F00 - 2 from the second case on.
        SetUp();
        ticket_args.clear();
        set32(ram::player_score, c.score);
        set32(ram::player_stats, c.threshold);
        h.set_ram8(ram::player_flags, c.awards_before);
        h.set_ram8(ram::game_options, c.options);
        h.set_ram8(ram::game_state, c.state);
        h.set_ram8(ram::park_tickets, 0);
        // Bit 7 is set beforehand to show that the routine adds its bits to the others: 0x81 after
        // a score, 0x83 when the threshold moved too.
        h.set_ram8(ram::redraw_flags, 0x80);
        h.set_ram16(ram::text_attr, 0x1234);
        h.push_args({c.points});
        auto run = h.call(ADD_SCORE);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(get32(ram::player_score), c.score_after) << c.points;
        EXPECT_EQ(get32(ram::player_stats), c.threshold_after) << c.points;
        EXPECT_EQ(h.ram8(ram::player_flags), c.awards_after) << c.points;
        EXPECT_EQ(h.ram8(ram::park_tickets), c.tickets) << c.points;
        EXPECT_EQ(T.r[0], c.r0) << c.points;
        // Holds the points still missing, in 32 bits: after 450 points with the threshold at 700
        // it is 250.
        EXPECT_EQ(get32(ram::score_threshold), get32(ram::player_stats) - get32(ram::player_score));
        EXPECT_EQ(h.ram8(ram::redraw_flags), 0x81 | (c.threshold_after != c.threshold ? 2 : 0));
        EXPECT_EQ(h.ram16(ram::text_attr), 0x1234) << "kept around add_tickets";
        for (u16 a : ticket_args) EXPECT_EQ(a, 1);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1000);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x1400);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x1000));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x1400));
        EXPECT_EQ(T.r[6], 0x0F00 - 2) << "the argument is still the caller's";
    }
}

// The sound dialogue as stand-ins record it: busy flag, each byte sent, replies from `replies`.
class ScoreDialogue : public testing::Test {
protected:
    LogicHarness h;
    std::vector<std::string> log;
    std::vector<u8> replies;
    // Position in replies. Reads past the end yield 0.
    size_t next_reply = 0;
    void SetUp() override {
        h.stand_in("F", WAIT_VBLANK, [this] { log.push_back("vblank"); });
        h.stand_in("F", SET_BUSY, [this] { log.push_back("busy"); t11rt::RAM[ram::sound_query_busy] = 1; });
        h.stand_in("F", CLEAR_BUSY, [this] { log.push_back("idle"); t11rt::RAM[ram::sound_query_busy] = 0; });
        h.stand_in("F", EXPECT_AA, [this] { log.push_back("AA"); });
        h.stand_in("F", EXPECT_55, [this] { log.push_back("55"); });
        h.stand_in_args("F", SEND, [this](const logic::Args& a) {
            char b[16];
            // Logs only the low byte of the pushed word, which on this little-endian processor
            // lies at the argument's own address.
            std::snprintf(b, sizeof b, "send %02X", t11rt::rb(static_cast<u16>(a.sp + 2)));
            log.push_back(b);
            return u16(0);
        });
        h.stand_in_args("F", READ, [this](const logic::Args&) {
            log.push_back("read");
            return u16(next_reply < replies.size() ? replies[next_reply++] : 0);
        });
        T.r[6] = 0x0F00;
    }
};

// The fill patterns, 0x00-0x3D and 0x80-0xBD, share no value, so a block that is copied one way
// rather than exchanged shows up.
TEST_F(ScoreDialogue, SwapExchangesTheBlocksAndAnnouncesThePlayer) {
    for (int i = 0; i < 62; ++i) {
        h.set_ram8(u16(ram::player_block + i), u8(i));
        h.set_ram8(u16(ram::other_player_block + i), u8(0x80 + i));
    }
    // Marks more than the routine may clear: 0x0FB4-0x0FD3 must become 0, while the byte before
    // and the four after must keep 0xEE.
    for (u16 a = 0x0FB3; a <= 0x0FD7; ++a) h.set_ram8(a, 0xEE);
    h.set_ram8(ram::current_player, 0);
    T.r[1] = 0x1111;
    T.r[2] = 0x2222;
    ASSERT_TRUE(h.call(SWAP_PLAYERS).finished);
    for (int i = 0; i < 62; ++i) {
        EXPECT_EQ(h.ram8(u16(ram::player_block + i)), 0x80 + i) << i;
        EXPECT_EQ(h.ram8(u16(ram::other_player_block + i)), i) << i;
    }
    EXPECT_EQ(h.ram8(ram::current_player), 1);
    for (u16 a = 0x0FB3; a <= 0x0FD7; ++a)
        EXPECT_EQ(h.ram8(a), a >= 0x0FB4 && a <= 0x0FD3 ? 0 : 0xEE) << std::hex << a;
    EXPECT_EQ(log, (std::vector<std::string>{"vblank", "busy", "send 0C", "AA", "send 02", "55", "idle"}));
    EXPECT_EQ(T.r[1], 0x1111);
    EXPECT_EQ(T.r[2], 0x2222);
    EXPECT_EQ(T.r[6], 0x0F00);
    // A second swap brings everything back and announces player 1.
    log.clear();
    // Goes on from the state the first swap left. Entry 4 of the log is the byte sent after the 0C
    // command and its AA: the new current_player plus 1.
    ASSERT_TRUE(h.call(SWAP_PLAYERS).finished);
    for (int i = 0; i < 62; ++i) EXPECT_EQ(h.ram8(u16(ram::player_block + i)), i) << i;
    EXPECT_EQ(h.ram8(ram::current_player), 0);
    EXPECT_EQ(log[4], "send 01");
}

// Input bit 7 asks for one player, bit 6 for two. A nonzero button_armed blocks both until a call
// finds neither bit set. The first reply decides: in state 4 a one-player request is granted by
// bit 7 alone, while in state 9 the reply 0x80 is refused and 0xC0 granted.
TEST_F(ScoreDialogue, StartButtonRequests) {
    struct Case {
        u8 input, armed, state, stage;
        std::vector<u8> reply;
        std::vector<std::string> sent;  // the request byte, or none
        u16 r0;
        u8 state_after, armed_after;
    };
    const Case cases[] = {
        {0x00, 1, 4, 0, {}, {}, 0, 4, 0},                            // no start bit: disarmed
        {0x80, 1, 4, 0, {0x80}, {}, 0, 4, 1},                        // armed: no traffic
        {0x80, 0, 4, 0, {0x80}, {"send 01"}, 1, 6, 0},               // one player
        {0x40, 0, 4, 0, {0xC0}, {"send 02"}, 1, 7, 0},               // two players
        {0xC0, 0, 4, 0, {0x80}, {"send 01"}, 1, 6, 0},               // both: the first
        {0x80, 0, 4, 0, {0x7F}, {"send 01"}, 0, 4, 0},               // refused
        {0x80, 0, 9, 3, {0xC0}, {"send 82"}, 1, 9, 0},               // state 9: stage - 1 | 0x80
        {0x80, 0, 9, 3, {0x80}, {"send 82"}, 0, 9, 0},               // state 9 needs bit 6 too
        {0x40, 0, 9, 0, {0xC0}, {"send FF"}, 1, 9, 0},               // stage 0 gives 0xFF
    };
    for (const Case& c : cases) {
        log.clear();
        replies = c.reply;
        // Five bytes are read whatever the first one says. The filler 0x11 has bits 7 and 6 clear,
        // so judging a later byte would turn a grant into a refusal.
        replies.resize(5, 0x11);
        next_reply = 0;
        h.set_ram8(ram::input_bits, c.input);
        h.set_ram8(ram::button_armed, c.armed);
        h.set_ram8(ram::game_state, c.state);
        h.set_ram8(ram::stage, c.stage);
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(QUERY_BUTTON).finished);
        std::vector<std::string> want;
        // Without a request the log must stay empty: not even the busy flag is touched.
        if (!c.sent.empty())
            want = {"busy", "send 0A", "AA", c.sent[0], "read", "read", "read", "read", "read",
                    "55", "idle"};
        EXPECT_EQ(log, want) << int(c.input) << " state " << int(c.state);
        EXPECT_EQ(T.r[0], c.r0) << int(c.input) << " state " << int(c.state);
        EXPECT_EQ(h.ram8(ram::game_state), c.state_after);
        EXPECT_EQ(h.ram8(ram::button_armed), c.armed_after);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
}

}  // namespace
