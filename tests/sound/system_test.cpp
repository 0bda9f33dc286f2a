// System commands and the game bookkeeping, through the whole sound program from reset: every
// command's reply bytes and closing 0x55, coins becoming credits, a game with a continue and its
// times and counts, high-score entries reaching the EEPROM and coming back, the clear, and the
// statistics surviving a power cycle.
#include "services_fixture.h"

#include <algorithm>
#include <string>

namespace {

using namespace servicetest;
namespace code = testsupport::code;

// The bench as the test left it, powered off and on: a new machine on the EEPROM it wrote.
std::unique_ptr<Started> power_cycle(Started& s, testsupport::SoundRom const& rom) {
    std::vector<u8> image(s.b().board().eeprom, s.b().board().eeprom + 512);
    return std::make_unique<Started>(rom, image);
}

// Coins through the left switch, as the periodic ticks see them.
void insert_coins(Started& s, int coins) {
    for (int i = 0; i < coins; ++i) {
        s.b().board().inputs.coin1 = 1;
        s.b().run(7 * TICK);
        s.b().board().inputs.coin1 = 0;
        s.b().run(10 * TICK);
    }
}

TEST(SystemCommands, EachAnswersItsBytesAndTheClosing55) {
    struct Case {
        u8 code;
        std::vector<u8> data;
        size_t reply;  // bytes between the 0xAA (when there are data) and the 0x55
    };
    const Case cases[] = {
        {code::status, {}, 1},
        {code::b9, {}, 1},
        {code::game_status, {}, 5},
        {code::set_option, {0x00}, 0},
        {code::counter_moves, {}, 4},
        {code::mixer, {0x1C}, 0},
        {code::game_over, {0, 0}, 0},
        {code::send_26, {}, 1},
        {code::random, {}, 2},
        {code::count, {1}, 0},
        {code::resume, {1, 0, 0}, 0},
        {code::players, {1}, 0},
        {code::peek, {0x48, 0x00}, 1},
        {code::high_score, {0, 0, 0, 'A', 'B', 'C'}, 0},
        {code::high_score2, {0, 0, 'A', 'B', 'C'}, 0},
        {code::send_scores, {}, 220},
        {code::send_times, {}, 26},
        {code::send_stats, {}, 90},
        {code::clear, {0}, 0},
        {code::game_start, {1}, 5},
    };
    Started s(full_rom());
    for (Case const& c : cases) {
        const size_t total = (c.data.empty() ? 0 : 1) + c.reply + 1;
        const std::vector<u8> got = s.ask(c.code, c.data, static_cast<int>(total));
        ASSERT_EQ(got.size(), total) << std::hex << int(c.code);
        if (!c.data.empty()) {
            EXPECT_EQ(got.front(), 0xAA) << std::hex << int(c.code);
        }
        EXPECT_EQ(got.back(), 0x55) << std::hex << int(c.code);
        u8 extra = 0;
        EXPECT_FALSE(s.b().reply(extra, 20000)) << std::hex << int(c.code);
    }
}

TEST(SystemCommands, StatusPeekMixerAndSwitches) {
    Started s(full_rom());
    s.b().board().inputs.dsw0 = 0x05;  // 2 units a credit, right coins x2
    s.b().board().inputs.dsw1 = 0x40;
    s.mem(0x0026) = 0x9C;
    EXPECT_EQ(s.ask(code::game_status), (std::vector<u8>{0x00, 0x05, 0x00, 0x40, 0x00, 0x55}));
    insert_coins(s, 3);
    // 3 units at 2 a credit, and the bonus coin of adder setting 7 (3 units) pays the third's
    // missing unit: 2 credits.
    EXPECT_EQ(s.ask(code::game_status), (std::vector<u8>{0x00, 0x05, 0x08, 0x40, 0x00, 0x55}));
    EXPECT_EQ(s.ask(code::peek, {0x48, 0x00}), (std::vector<u8>{0xAA, 0x02, 0x55}));
    EXPECT_EQ(s.ask(code::send_26), (std::vector<u8>{0x9C, 0x55}));
    s.io.clear();
    s.ask(code::mixer, {0x1C});
    EXPECT_EQ(s.io.values(sound::io::switches), (std::vector<u8>{0x10}));
    s.ask(code::set_option, {0x83});
    EXPECT_EQ(s.ask(code::game_status)[4], 0x83);
}

TEST(SystemCommands, ResumeGivesCreditsAndTheGameBack) {
    Started s(full_rom());
    s.ask(code::resume, {0x02, 0x0B, 0x81});  // player 2; 2 credits, 3 units; a game of 1
    EXPECT_EQ(s.b().ram(ram::player_mask), 2);
    EXPECT_EQ(s.ask(code::game_status), (std::vector<u8>{0x81, 0x00, 0x0B, 0x00, 0x00, 0x55}));
    EXPECT_EQ(s.b().ram16(ram::statistics + 22), 1);  // resumes counted
    s.ask(code::players, {0});
    EXPECT_EQ(s.b().ram(ram::player_mask), 1);  // 0 counts as player 1
    s.ask(code::players, {3});
    EXPECT_EQ(s.b().ram(ram::player_mask), 3);
}

TEST(SystemCommands, AGameWithAContinueBooksItsTimesAndCountsAndTheyOutliveAPowerCycle) {
    testsupport::SoundRom rom = full_rom();
    Started s(rom);
    insert_coins(s, 2);
    std::vector<u8> st = s.ask(code::game_status);
    ASSERT_EQ(st.size(), 6u);
    EXPECT_EQ(st[2] >> 2, 2);  // two credits
    // A one-player game: the price is taken, the clocks start.
    st = s.ask(code::game_start, {1});
    EXPECT_EQ(st, (std::vector<u8>{0xAA, 0x81, 0x00, 0x04, 0x00, 0x00, 0x55}));
    s.b().run(3 * 250 * TICK);  // three of the clock's seconds
    // A continue: reported once with bit 6.
    st = s.ask(code::game_start, {0x80});
    EXPECT_EQ(st[1], 0xC1);
    EXPECT_EQ(st[3] >> 2, 0);
    EXPECT_EQ(s.ask(code::game_status)[0], 0x81);
    s.b().run(250 * TICK);
    s.ask(code::game_over, {0, 0});
    EXPECT_EQ(s.ask(code::game_status)[0], 0x00);
    // Coin counts, continues, games and the four times.
    const std::vector<u8> times = s.ask(code::send_times, {}, 27);
    ASSERT_EQ(times.size(), 27u);
    const std::vector<u8> want_counts = {0, 0, 0, 0, 1, 0, 1, 0, 0, 0};  // offsets 2-7, 10-13
    EXPECT_EQ(std::vector<u8>(times.begin(), times.begin() + 10), want_counts);
    EXPECT_EQ(std::vector<u8>(times.begin() + 10, times.begin() + 14),
              (std::vector<u8>{0, 0, 0, 4}));  // all play
    EXPECT_EQ(std::vector<u8>(times.begin() + 18, times.begin() + 22),
              (std::vector<u8>{0, 0, 0, 3}));  // before
    EXPECT_EQ(std::vector<u8>(times.begin() + 22, times.begin() + 26),
              (std::vector<u8>{0, 0, 0, 1}));                  // after
    EXPECT_EQ(s.b().ram16(ram::statistics + 0), 2);            // left coins
    EXPECT_EQ(s.b().ram16(ram::statistics + 30), 1);           // 3 s before the continue: bin 0
    EXPECT_EQ(s.b().ram16(ram::statistics + 70), 1);           // 1 s after it
    EXPECT_EQ(s.b().ram16(ram::score_reset_countdown), 1998);  // the paid start and the continue
    // The records reach the EEPROM within a few hundred ticks and come back at power-on.
    s.b().run(400 * TICK);
    EXPECT_EQ(s.b().ram(ram::record_queue_head), s.b().ram(ram::record_queue_tail));
    std::vector<u8> before(s.b().board().sound_ram + ram::statistics,
                           s.b().board().sound_ram + ram::statistics + 110);
    before[14] = before[15] = before[16] = 0;  // the powered time is packed at game over only
    auto again = power_cycle(s, rom);
    std::vector<u8> after(again->b().board().sound_ram + ram::statistics,
                          again->b().board().sound_ram + ram::statistics + 110);
    after[14] = after[15] = after[16] = 0;
    EXPECT_EQ(after, before);
}

TEST(SystemCommands, TooFewCreditsStartNothing) {
    Started s(full_rom());
    EXPECT_EQ(s.ask(code::game_start, {2}),
              (std::vector<u8>{0xAA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x55}));
    EXPECT_EQ(s.b().ram(ram::play_state), 0);
    EXPECT_EQ(s.b().ram16(ram::score_reset_countdown), 2000);
    // Nor a continue: the game goes on as it was.
    s.mem(ram::credit_count) = 1;
    s.ask(code::game_start, {1});
    EXPECT_EQ(s.ask(code::game_start, {0x80})[1] & 0xC0, 0x80);  // a game, no continue
    EXPECT_EQ(s.b().ram(ram::play_state), 0x80);
    EXPECT_EQ(s.b().ram16(ram::statistics + 6), 0);  // no continue bought
}

// The first table as the sound program sends it: entries sorted by score, highest first.
std::vector<u8> first_table_reply(std::vector<std::pair<u32, std::string>> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](auto const& a, auto const& b) { return a.first > b.first; });
    std::vector<u8> out;
    for (auto const& e : entries) {
        out.insert(out.end(), {static_cast<u8>(e.first >> 16), static_cast<u8>(e.first >> 8),
                               static_cast<u8>(e.first)});
        for (char c : e.second) out.push_back(static_cast<u8>(c >= 'A' && c <= '^' ? c : ' '));
    }
    return out;
}

TEST(SystemCommands, HighScoresReachTheEepromAndComeBackSorted) {
    testsupport::SoundRom rom = full_rom();
    Started s(rom);
    std::vector<std::pair<u32, std::string>> table;
    for (int k = 0; k < 20; ++k)
        table.push_back(
            {testsupport::default_score(k).score, testsupport::default_score(k).letters});
    // Replaces the lowest entry (entry 19, offset 95).
    s.ask(code::high_score, {0x01, 0x23, 0x45, 'A', 'B', 'C'});
    table[19] = {0x012345, "ABC"};
    // Then the new lowest, entry 18 (offset 90); unknown letters come back as spaces.
    s.ask(code::high_score, {0x00, 0x40, 0x00, 'Z', '^', 'a'});
    table[18] = {0x004000, "Z^ "};
    // Lower than every entry: dropped.
    s.ask(code::high_score, {0x00, 0x00, 0x10, 'X', 'X', 'X'});
    // The second table: 9-bit value 0x123 replaces the lowest, entry 19.
    s.ask(code::high_score2, {0x23, 0x01, 'A', 'B', 'C'});
    const u8* score_ram = s.b().board().sound_ram + ram::score_table;
    EXPECT_EQ(std::vector<u8>(score_ram + 95, score_ram + 100),
              (std::vector<u8>{0x01, 0x23, 0x45, 0x00, 0x22}));
    EXPECT_EQ(std::vector<u8>(score_ram + 157, score_ram + 160),
              (std::vector<u8>{0x91, 0x80, 0x22}));
    s.b().run(40 * TICK);  // one byte every third tick
    const u8* ee = s.b().board().eeprom + 0x160;
    EXPECT_EQ(std::vector<u8>(ee, ee + 160), std::vector<u8>(score_ram, score_ram + 160));
    const std::vector<u8> reply = s.ask(code::send_scores, {}, 221);
    ASSERT_EQ(reply.size(), 221u);
    EXPECT_EQ(std::vector<u8>(reply.begin(), reply.begin() + 120), first_table_reply(table));
    EXPECT_EQ(std::vector<u8>(reply.begin() + 120, reply.begin() + 125),
              (std::vector<u8>{0x23, 0x01, 'A', 'B', 'C'}));
    // The rest of the second table: the defaults 200, 193, ... each as value low, bit 8, letters.
    for (int k = 0; k < 19; ++k) {
        const auto d = testsupport::default_score2(k);
        const std::vector<u8> want = {d.value, 0x00, static_cast<u8>(d.letters[0]),
                                      static_cast<u8>(d.letters[1]), static_cast<u8>(d.letters[2])};
        EXPECT_EQ(std::vector<u8>(reply.begin() + 125 + 5 * k, reply.begin() + 130 + 5 * k), want)
            << k;
    }
    // After a power cycle the tables are the ones the EEPROM kept.
    auto again = power_cycle(s, rom);
    EXPECT_EQ(again->ask(code::send_scores, {}, 221), reply);
}

TEST(SystemCommands, ClearRestoresTheScoresAndRewritesEverySlot) {
    testsupport::SoundRom rom = full_rom();
    Started s(rom);
    s.ask(code::high_score, {0x01, 0x23, 0x45, 'A', 'B', 'C'});
    s.ask(code::set_option, {0x05});
    s.ask(code::count, {0});
    s.ask(code::count, {1});  // waiting records and score bytes at the clear
    const std::vector<u8> got = s.ask(code::clear, {0x03}, -1, 20e6);
    EXPECT_EQ(got, (std::vector<u8>{0xAA, 0x55}));
    const std::vector<u8> area = testsupport::default_score_area();
    EXPECT_EQ(std::vector<u8>(s.b().board().sound_ram + ram::score_table,
                              s.b().board().sound_ram + ram::score_table + 160),
              area);
    EXPECT_EQ(std::vector<u8>(s.b().board().eeprom + 0x160, s.b().board().eeprom + 0x200), area);
    EXPECT_EQ(s.b().ram16(ram::score_reset_countdown), 2000);
    EXPECT_EQ(s.b().ram(ram::option_byte), 0x05);  // kept
    EXPECT_EQ(s.b().ram16(ram::statistics + 66), 0);
    for (int t = 0; t < 11; ++t) {
        std::array<u8, 10> bytes{};
        for (int i = 0; i < 10; ++i)
            bytes[i] = s.b().ram(static_cast<u16>(ram::statistics + 10 * t + i));
        const std::array<u8, 16> w = testsupport::encode_record(static_cast<u8>(t << 4), bytes);
        EXPECT_EQ(
            std::vector<u8>(s.b().board().eeprom + 16 * t, s.b().board().eeprom + 16 * t + 16),
            std::vector<u8>(w.begin(), w.end()))
            << "slot " << t;
        EXPECT_EQ(s.b().ram(static_cast<u16>(ram::slot_headers + t)), t << 4);
    }
    for (int i = 16 * 11; i < 0x160; ++i) ASSERT_EQ(s.b().board().eeprom[i], 0xFF) << i;
    // Later writes go on from the cleared slots, and the entry's bytes that waited for the
    // EEPROM at the clear were dropped with it; a power cycle finds the new counts and the
    // default tables, and keeps the option byte and the countdown.
    s.ask(code::count, {1});
    s.b().run(100 * TICK);
    EXPECT_EQ(std::vector<u8>(s.b().board().eeprom + 0x160, s.b().board().eeprom + 0x200), area);
    auto again = power_cycle(s, rom);
    EXPECT_EQ(again->b().ram16(ram::statistics + 68), 1);
    EXPECT_EQ(again->b().ram(ram::option_byte), 0x05);
    EXPECT_EQ(again->b().ram16(ram::score_reset_countdown), 2000);
    EXPECT_EQ(std::vector<u8>(again->b().board().sound_ram + ram::score_table,
                              again->b().board().sound_ram + ram::score_table + 160),
              area);
}

// An accepted entry in either table lifts a reset countdown of 200 or less (high byte 0) to 200
// and queues record 1; 201, or a high byte that is not 0, stays.
TEST(SystemCommands, AnAcceptedEntryLiftsALowResetCountdown) {
    struct Case {
        u16 before, after;
        bool queued;
    } const cases[] = {{150, 200, true}, {200, 200, true}, {201, 201, false}, {0x0196, 0x0196, false}};
    for (u8 command : {code::high_score, code::high_score2}) {
        for (Case const& c : cases) {
            Started s(full_rom());
            s.mem(ram::score_reset_countdown) = static_cast<u8>(c.before);
            s.mem(ram::score_reset_countdown + 1) = static_cast<u8>(c.before >> 8);
            if (command == code::high_score)
                s.ask(command, {0x01, 0x23, 0x45, 'A', 'B', 'C'});
            else
                s.ask(command, {0x23, 0x01, 'A', 'B', 'C'});
            EXPECT_EQ(s.b().ram16(ram::score_reset_countdown), c.after) << int(command) << " " << c.before;
            EXPECT_EQ(s.b().ram(ram::record_queue_tail), c.queued ? 1 : 0) << int(command) << " " << c.before;
            if (c.queued) {
                EXPECT_EQ(s.b().ram(ram::record_queue), 1);
            }
        }
    }
}

// Data bytes that come a while after the 0xAA: receive_data waits for them.
TEST(SystemCommands, DataBytesThatComeLateAreWaitedFor) {
    Started s(full_rom());
    ASSERT_TRUE(s.b().send(code::set_option));
    u8 v = 0;
    ASSERT_TRUE(s.b().reply(v));
    EXPECT_EQ(v, 0xAA);
    s.b().run(5000);
    EXPECT_EQ(s.b().ram(ram::receive_index), 0);
    ASSERT_TRUE(s.b().send(0x37));
    ASSERT_TRUE(s.b().reply(v));
    EXPECT_EQ(v, 0x55);
    EXPECT_EQ(s.b().ram(ram::option_byte), 0x37);
}

// A paid start with a coin counted lowers the reset countdown by one, its high byte only on a
// borrow (0 becomes 0xFFFF).
TEST(SystemCommands, TheResetCountdownBorrowsIntoItsHighByte) {
    for (u16 before : {0x0100, 0x0000}) {
        Started s(full_rom());
        s.mem(ram::credit_count) = 4;
        s.mem(ram::countdown_pending) = 0xFF;
        s.mem(ram::score_reset_countdown) = static_cast<u8>(before);
        s.mem(ram::score_reset_countdown + 1) = static_cast<u8>(before >> 8);
        s.ask(code::game_start, {1});
        EXPECT_EQ(s.b().ram16(ram::score_reset_countdown), static_cast<u16>(before - 1)) << before;
        EXPECT_EQ(s.b().ram(ram::countdown_pending), 0);
    }
}

// A second continue counts the segment since the first in the after-a-continue histogram
// (base 70); a two-player game counts at offset 12, not 10, and books both players' times.
TEST(SystemCommands, SecondContinuesAndTwoPlayerGames) {
    {
        Started s(full_rom());
        s.mem(ram::credit_count) = 4;
        s.ask(code::game_start, {1});
        s.ask(code::game_start, {0x80});
        s.ask(code::game_start, {0x80});
        EXPECT_EQ(s.b().ram16(ram::statistics + 30), 1);  // before the first continue
        EXPECT_EQ(s.b().ram16(ram::statistics + 70), 1);  // between the two
        EXPECT_EQ(s.b().ram16(ram::statistics + 6), 2);   // continues bought
    }
    Started s(full_rom());
    s.mem(ram::credit_count) = 4;
    s.ask(code::game_start, {2});
    s.b().run(2 * 250 * TICK);
    s.ask(code::players, {2});
    s.b().run(250 * TICK);
    const int seconds = s.mem(ram::player_clocks) + s.mem(ram::player_clocks + 1);
    EXPECT_GE(seconds, 2);
    s.ask(code::game_over, {0, 0});
    EXPECT_EQ(s.b().ram16(ram::statistics + 12), 1);
    EXPECT_EQ(s.b().ram16(ram::statistics + 10), 0);
    EXPECT_EQ(s.b().ram(ram::statistics + 19), seconds);  // total play time, 0:00:ss
}

// system_init on the EEPROM it finds: with the option byte's bit 7 clear and the reset countdown
// at 0 (as on an erased EEPROM) it writes the default tables and queues record 0; with bit 7
// set the tables stay whatever the countdown.
class PowerOn : public Routines {};

TEST_F(PowerOn, TheDefaultScoresComeBackWhenTheCountdownHasRunOut) {
    h.stand_in(at::delay);
    std::vector<u8> lived = testsupport::default_score_area();
    for (u8& b : lived) b ^= 0x11;
    struct Case {
        const char* name;
        u8 option;
        bool erased, defaults;
    } const cases[] = {
        {"erased EEPROM", 0x00, true, true},
        {"countdown 0", 0x00, false, true},
        {"countdown 0, the operator keeps the scores", 0x80, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> st(110, 0);
        st[20] = c.option;
        std::vector<u8> image = c.erased ? std::vector<u8>(512, 0xFF) : testsupport::eeprom_image(st);
        if (!c.erased) std::copy(lived.begin(), lived.end(), image.begin() + 0x160);
        h.rom.eeprom = image;
        h.machine->reset();
        S.sp = 0xFF;
        call(at::system_init);
        std::vector<u8> tables(h.board().sound_ram + ram::score_table, h.board().sound_ram + ram::score_table + 160);
        std::vector<u8> area(h.board().eeprom + 0x160, h.board().eeprom + 0x200);
        const std::vector<u8> want = c.defaults ? testsupport::default_score_area() : lived;
        EXPECT_EQ(tables, want);
        EXPECT_EQ(area, want);
        EXPECT_EQ(stat16(8), c.defaults ? 2000 : 0);
        EXPECT_EQ(mem(ram::record_queue_tail), c.defaults ? 1 : 0);
    }
}

TEST(SystemCommands, RotaryMovementSinceTheLastReport) {
    Started s(full_rom());
    s.b().board().inputs.rotary_steps = 0x05;
    s.b().run(2 * TICK);
    EXPECT_EQ(s.ask(code::counter_moves, {}, 5), (std::vector<u8>{0x05, 0x00, 0x00, 0x00, 0x55}));
    s.b().board().inputs.rotary_steps = 0xFD;  // 8 steps back
    s.b().board().inputs.rotary_center = 0x01;
    s.b().run(2 * TICK);
    // Steps -8; the centre counter: +1 low, and its high byte took the step count's low byte.
    EXPECT_EQ(s.ask(code::counter_moves, {}, 5), (std::vector<u8>{0xF8, 0xFF, 0x01, 0xFD, 0x55}));
    EXPECT_EQ(s.ask(code::counter_moves, {}, 5), (std::vector<u8>{0x00, 0x00, 0x00, 0x00, 0x55}));
}

}  // namespace
