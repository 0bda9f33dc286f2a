// New-game set-up (page A7): the player blocks from the switch settings and ROM tables, one or two
// player passes with their swaps, the game-wide clears, the calls in order and the banks restored.
#include "banka_support.h"

#include <string>

namespace banka {
namespace {

constexpr u16 START_GAME = 0x419A;
constexpr u16 SWAP_PLAYERS = 0xE730, CLEAR_OBJECTS_AND_TEXT = 0xBA2E, INIT_MAP_OBJECTS = 0xCFD6;
constexpr u16 WAIT_FADE = 0xDC24, WAIT_VBLANK = 0x8D50, READ_SOUND_STATUS = 0x910C;
constexpr u16 SET_FLAG = 0x8E6A, CLEAR_FLAG = 0x8E72, NEXT_RANDOM = 0x9152;
constexpr u16 SCRIPTS = 0x2800;
// Differs from SCRIPTS, so the checks after a run can tell whether window B was put back after the
// hint bytes were read.
constexpr u16 ENTRY_B = 0x3C00;
constexpr u8 TICKETS[4] = {2, 3, 4, 1};
constexpr u8 HINTS[5] = {9, 8, 7, 6, 5};

class BankANewGame : public BankA {
protected:
    std::string calls;        // one letter per recorded call
    std::vector<u16> fades;   // wait_fade arguments
    std::vector<u16> mailbox; // palette_mailbox at each wait_vblank
    std::vector<std::vector<u8>> swapped;  // the active block (0x023E-0x027B) at each swap
    int refills = 0;
    u8 random = 0x40;

    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A7, ENTRY_B);
        for (int i = 0; i < 4; ++i) h.image.window8(PAGE_A7, u16(0x523A + i), TICKETS[i]);
        // Word k holds 0x1000 + k, so the step found in a block tells which index was used. The 20
        // words end at 0x523A, where the ticket bytes begin.
        for (int k = 0; k < 20; ++k) h.image.window16(PAGE_A7, u16(0x5212 + 2 * k), u16(0x1000 + k));
        for (int i = 0; i < 5; ++i) h.image.window8(SCRIPTS, u16(0x7C7A + i), HINTS[i]);
        // Saves the active block before the exchange, so in a two-player game swapped[0] is player
        // 0's finished block and swapped[1] is player 1's.
        h.stand_in("F", SWAP_PLAYERS, [this] {
            calls += 'S';
            std::vector<u8> block;
            for (u16 a = 0x023E; a <= 0x027B; ++a) block.push_back(h.ram8(a));
            swapped.push_back(block);
            // exchange the blocks and toggle the player, as the real one does
            for (u16 a = 0; a < 0x3E; ++a) {
                const u8 t = h.ram8(u16(0x023E + a));
                h.set_ram8(u16(0x023E + a), h.ram8(u16(0x027C + a)));
                h.set_ram8(u16(0x027C + a), t);
            }
            h.set_ram8(ram::current_player, u8(h.ram8(ram::current_player) ^ 1));
        });
        h.stand_in("F", CLEAR_OBJECTS_AND_TEXT, [this] { calls += 'C'; });
        h.stand_in("F", INIT_MAP_OBJECTS, [this] { calls += 'M'; });
        h.stand_in("F", WAIT_FADE, [this] {
            calls += 'F';
            fades.push_back(t11rt::rw(u16(T.r[6] + 2)));
        });
        // Reading the mailbox at each wait catches both words, although the second overwrites the
        // first.
        h.stand_in("F", WAIT_VBLANK, [this] {
            calls += 'V';
            mailbox.push_back(h.ram16(ram::palette_mailbox));
        });
        // Counted, not given a letter in calls. The flag check proves that each refill falls
        // between [ and ].
        h.stand_in("F", READ_SOUND_STATUS, [this] {
            ++refills;
            EXPECT_EQ(h.ram8(ram::sound_query_busy), 1) << "refills run inside the flag bracket";
        });
        h.stand_in("F", SET_FLAG, [this] {
            calls += '[';
            h.set_ram8(ram::sound_query_busy, 1);
        });
        h.stand_in("F", CLEAR_FLAG, [this] {
            calls += ']';
            h.set_ram8(ram::sound_query_busy, 0);
        });
        h.stand_in("F", NEXT_RANDOM, [this] {
            calls += 'R';
            T.r[0] = random++;
        });
    }

    // Fills RAM the routine writes with leftovers of an earlier game.
    void dirty() {
        // Covers both player blocks, 0x023E-0x027B and 0x027C-0x02B9. They get 0xA5 and the single
        // game-wide bytes below 0x5A, so an untouched byte is known by its old value.
        for (u16 a = 0x023E; a < 0x02BA; ++a) h.set_ram8(a, 0xA5);
        for (u16 a : {0x0F29, 0x0F2A, 0x0F30, 0x0F31, 0x0F37, 0x0F3A, 0x0F3B, 0x0ED6, 0x0EA4, 0x0ED7,
                      0x0ED8, 0x0FE3, 0x0FE4, 0x0FE5})
            h.set_ram8(a, 0x5A);
        h.set_ram16(ram::tile_bank_b, 7);
        // This word is counted up, not cleared: 41 must read 42 after the run.
        h.set_ram16(ram::text_number_args, 41);
    }

    // Checks the active block as a fresh player's (the medal byte aside).
    void expect_fresh(const std::vector<u8>& b, u8 tickets, u16 step) {
        // Turns a RAM address into an index into the saved block and joins two bytes, low byte
        // first.
        auto w = [&](u16 a) { return u16(b[a - 0x023E] | b[a - 0x023E + 1] << 8); };
        auto by = [&](u16 a) { return b[a - 0x023E]; };
        EXPECT_EQ(by(0x025B), tickets);
        EXPECT_EQ(by(0x025A), 0);
        EXPECT_EQ(w(0x0244), step);
        EXPECT_EQ(w(0x0246), 0);
        EXPECT_EQ(w(0x0248), step);
        for (u16 a : {0x024A, 0x024C, 0x024E, 0x023E, 0x0240}) EXPECT_EQ(w(a), 0) << std::hex << a;
        EXPECT_EQ(w(0x0256), 100);
        EXPECT_EQ(by(0x027B), 1);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(by(u16(0x0274 + i)), HINTS[i]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(by(u16(0x025C + i)), 0);
        EXPECT_EQ(by(0x0242), 0xA5) << "the word between score and stats is kept";
        EXPECT_EQ(by(0x0254), 0xA5) << "the timer is kept";
    }
};

TEST_F(BankANewGame, OnePlayerGameFromTheSwitchSettings) {
    struct Case {
        u8 f3, f4;
        u8 opt0, opt1;
    };
    // The expected options fit the low two bits of each switch byte, times 5 and times 11: 0x06
    // gives 2 * 5 = 10 and 0xF1 gives 1 * 11 = 11. Values with higher bits set check that those
    // bits do not count. The first option is also the index of the step word, and the low bits of
    // the second byte pick the tickets.
    for (const Case c : {Case{0x00, 0x00, 0, 0}, Case{0x0F, 0x03, 15, 33}, Case{0x06, 0xF1, 10, 11},
                         Case{0xF9, 0x02, 5, 22}}) {
        SCOPED_TRACE(testing::Message() << int(c.f3) << " " << int(c.f4));
        calls.clear();
        fades.clear();
        mailbox.clear();
        refills = 0;
        dirty();
        h.set_ram8(ram::game_mode_flag, 0);
        h.set_ram8(ram::current_player, 0);
        h.set_ram8(ram::switch_settings, c.f3);
        h.set_ram8(ram::switch_settings + 1, c.f4);
        h.set_ram8(ram::sound_error, 3);
        T.r[3] = 0x3333;
        T.r[4] = 0x4444;
        T.r[5] = 0x5555;
        const u8 r = random;
        run(START_GAME);
        const u8 tickets = TICKETS[c.f4 & 3];
        EXPECT_EQ(h.ram8(ram::game_options), c.opt0);
        EXPECT_EQ(h.ram8(ram::game_options + 1), c.opt1);
        EXPECT_EQ(h.ram8(ram::game_options + 2), tickets);
        std::vector<u8> block;
        for (u16 a = 0x023E; a <= 0x027B; ++a) block.push_back(h.ram8(a));
        expect_fresh(block, tickets, u16(0x1000 + c.opt0));
        EXPECT_EQ(h.ram8(ram::medal_levels), r) << "one random byte";
        EXPECT_EQ(h.ram8(0x027C), 0xA5) << "the waiting block is untouched";
        EXPECT_EQ(h.ram8(0x0F3A), 0);
        EXPECT_EQ(h.ram8(0x0F3B), 0x5A) << "only the entry of player 0";
        // 0x0279 and 0x0272 lie in the active player block, the others outside both blocks.
        for (u16 a : {0x0F29, 0x0F2A, 0x0F30, 0x0F31, 0x0F37, 0x0ED6, 0x0EA4, 0x0ED7, 0x0ED8, 0x0279, 0x0272})
            EXPECT_EQ(h.ram8(a), 0) << std::hex << a;
        EXPECT_EQ(h.ram16(ram::tile_bank_b), 0);
        EXPECT_EQ(h.ram16(ram::text_number_args), 42);
        EXPECT_EQ(calls, "RCMFVV[]") << "no swap in a one-player game";
        EXPECT_EQ(fades, std::vector<u16>{0});
        EXPECT_EQ(mailbox, (std::vector<u16>{0xDABA, 0xDA74}));
        EXPECT_EQ(refills, 32) << "even with the sound CPU in error";
        EXPECT_EQ(h.ram16(ram::bank_a_copy), PAGE_A7);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), ENTRY_B);
        EXPECT_EQ(h.machine->board.banks[0], Board::bank_from_word(PAGE_A7));
        EXPECT_EQ(h.machine->board.banks[1], Board::bank_from_word(ENTRY_B));
        // r1 matches the number of player passes and r2 the mode flag: 1 and 0 here, 2 and 1 in
        // the two-player test.
        EXPECT_EQ(T.r[1], 1);
        EXPECT_EQ(T.r[2], 0);
        EXPECT_EQ(T.r[3], 0x3333);
        EXPECT_EQ(T.r[4], 0x4444);
        EXPECT_EQ(T.r[5], 0x5555);
    }
}

// Each pass fills the active block and then swaps, so RSRS comes before the game-wide calls, and
// the second swap makes player 0 active again.
TEST_F(BankANewGame, TwoPlayerGameFillsBothBlocksAndEndsOnPlayerZero) {
    dirty();
    h.set_ram8(ram::game_mode_flag, 1);
    h.set_ram8(ram::current_player, 0);
    h.set_ram8(ram::switch_settings, 0x05);
    h.set_ram8(ram::switch_settings + 1, 0x01);
    run(START_GAME);
    EXPECT_EQ(calls, "RSRSCMFVV[]");
    ASSERT_EQ(swapped.size(), 2u);
    expect_fresh(swapped[0], TICKETS[1], 0x1005);
    expect_fresh(swapped[1], TICKETS[1], 0x1005);
    // 0x0261 is the medal byte, which expect_fresh() leaves out because it is random.
    EXPECT_EQ(swapped[0][0x0261 - 0x023E], 0x40);
    EXPECT_EQ(swapped[1][0x0261 - 0x023E], 0x41) << "a random byte per player";
    EXPECT_EQ(h.ram8(ram::current_player), 0);
    EXPECT_EQ(h.ram8(ram::medal_levels), 0x40) << "player 0's block is active again";
    EXPECT_EQ(h.ram8(0x0F3A), 0);
    EXPECT_EQ(h.ram8(0x0F3B), 0);
    EXPECT_EQ(h.ram8(0x0279), 0) << "the active block only";
    // The same byte in the waiting block keeps its old value, so this clear is not part of the
    // player passes.
    EXPECT_EQ(h.ram8(0x0279 + 0x3E), 0xA5);
    EXPECT_EQ(h.ram16(ram::text_number_args), 42) << "once per game";
    EXPECT_EQ(T.r[1], 2);
    EXPECT_EQ(T.r[2], 1);
}

TEST(BankANewGamePreemption, TheSetUpKeepsItsStateAcrossInterrupts) {
    testsupport::LogicHarness h;
    for (int i = 0; i < 4; ++i) h.image.window8(PAGE_A7, u16(0x523A + i), TICKETS[i]);
    for (int k = 0; k < 20; ++k) h.image.window16(PAGE_A7, u16(0x5212 + 2 * k), u16(0x2000 + k));
    for (int i = 0; i < 5; ++i) h.image.window8(SCRIPTS, u16(0x7C7A + i), HINTS[i]);
    for (u16 a : {SWAP_PLAYERS, CLEAR_OBJECTS_AND_TEXT, INIT_MAP_OBJECTS, WAIT_FADE, WAIT_VBLANK, SET_FLAG,
                  CLEAR_FLAG})
        h.stand_in("F", a);
    // The random counter and the refill count below live in RAM, so a call lost or made twice
    // would show in the compared state.
    h.stand_in("F", NEXT_RANDOM, [&h] {
        T.r[0] = h.ram8(0x0C00);
        h.set_ram8(0x0C00, u8(T.r[0] + 1));
    });
    h.stand_in("F", READ_SOUND_STATUS, [&h] { h.set_ram16(0x0C02, u16(h.ram16(0x0C02) + 1)); });
    testsupport::SweepOptions o;
    o.setup = [&h] {
        T.r[6] = STACK_TOP;
        h.select_banks(PAGE_A7, ENTRY_B);
        h.set_ram8(ram::game_mode_flag, 1);
        h.set_ram8(ram::switch_settings, 0x0E);
        h.set_ram8(ram::switch_settings + 1, 0x03);
    };
    o.irq.body = [&h] { h.set_ram16(0x0C10, u16(h.ram16(0x0C10) + 1)); };
    const auto sweep = h.sweep(START_GAME, o);
    ASSERT_TRUE(sweep.plain.finished);
    // A sweep with few interrupt points would pass without proving much.
    ASSERT_GT(sweep.runs.size(), 100u);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0C10, 0x0C11}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

}  // namespace
}  // namespace banka
