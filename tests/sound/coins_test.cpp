// Coins, rotary counters and play clocks, one periodic tick at a time: switch debouncing, coin
// units, credits and the bonus adder, coin-counter pulses, rotary accumulation and its report,
// the clocks, the packed times and the play-time histogram.
#include "services_fixture.h"

#include <string>

namespace {

using namespace servicetest;

class Tick : public Routines {
protected:
    // One tick of the coin service with the left and right switches as given.
    void coin_tick(bool left, bool right = false) {
        h.board().inputs.coin1 = left;
        h.board().inputs.coin2 = right;
        ++mem(ram::irq_count);
        call(at::coins);
    }
    // The switch closed for `closed` ticks, then open for `open` ticks.
    void press(int closed, int open, bool right = false) {
        for (int i = 0; i < closed; ++i) coin_tick(!right, right);
        for (int i = 0; i < open; ++i) coin_tick(false);
    }
};

TEST_F(Tick, ACoinIsAClosureOfFiveTicksOrMoreNotTooLongFollowedByEightOpenTicks) {
    struct Case {
        int closed, open;
        int credits;
    };
    const Case cases[] = {{4, 8, 0}, {5, 8, 1}, {5, 7, 0}, {200, 8, 1}, {300, 8, 0}};
    for (Case c : cases) {
        for (u16 a = 0x48; a < 0x60; ++a) mem(a) = 0;
        for (int i = 0; i < 3; ++i) mem(ram::coin_switch_timers + i) = 0x1F;  // idle
        press(c.closed, c.open);
        EXPECT_EQ(mem(ram::credit_count), c.credits)
            << c.closed << " closed, " << c.open << " open";
    }
    // Seven open ticks and a new closure: the open count starts over.
    for (u16 a = 0x48; a < 0x60; ++a) mem(a) = 0;
    for (int i = 0; i < 3; ++i) mem(ram::coin_switch_timers + i) = 0x1F;
    press(5, 7);
    press(1, 7);
    EXPECT_EQ(mem(ram::credit_count), 0);
}

TEST_F(Tick, CoinUnitsMultipliersCostsAndTheBonusAdder) {
    struct Coin {
        bool right;
        u8 credits, bonus_coins;
    };
    struct Case {
        std::string what;
        u8 switches;
        std::vector<Coin> coins;
    };
    const Case cases[] = {
        {"right x6, 1 unit a credit, adder setting 7", 0x0C, {{true, 6, 2}}},
        {"left, 2 units a credit", 0x01, {{false, 0, 0}, {false, 1, 0}}},
        {"left x2", 0x10, {{false, 2, 0}}},
        // Adder setting 4: two bonus coins per 2 units; they pay what the units lack.
        {"bonus adder", 0x61, {{false, 0, 0}, {false, 1, 2}, {false, 2, 1}, {false, 3, 2}}},
    };
    for (Case const& c : cases) {
        for (u16 a = 0x48; a < 0x60; ++a) mem(a) = 0;
        for (int i = 0; i < 3; ++i) mem(ram::coin_switch_timers + i) = 0x1F;
        mem(ram::coin_switches) = c.switches;
        for (size_t k = 0; k < c.coins.size(); ++k) {
            press(6, 8, c.coins[k].right);
            EXPECT_EQ(mem(ram::credit_count), c.coins[k].credits) << c.what << " coin " << k;
            EXPECT_EQ(mem(ram::bonus_coins), c.coins[k].bonus_coins) << c.what << " coin " << k;
        }
    }
}

// The auxiliary input and a right coin without multiplier (setting 0) count one unit each.
TEST_F(Tick, TheAuxiliaryInputAndAnUnmultipliedRightCoinCountOneUnit) {
    for (int channel : {0, 2}) {
        for (u16 a = 0x48; a < 0x60; ++a) mem(a) = 0;
        for (int i = 0; i < 3; ++i) mem(ram::coin_switch_timers + i) = 0x1F;
        mem(ram::coin_switches) = 0x01;  // 2 units a credit
        for (int t = 0; t < 14; ++t) {
            h.board().inputs.aux_input = channel == 0 && t < 6;
            h.board().inputs.coin2 = channel == 2 && t < 6;
            ++mem(ram::irq_count);
            call(at::coins);
        }
        EXPECT_EQ(mem(ram::coin_units), 1) << channel;
        EXPECT_EQ(mem(ram::credit_count), 0) << channel;
    }
    h.board().inputs.aux_input = 0;
}

TEST_F(Tick, CreditLimitAndFreePlay) {
    mem(ram::credit_count) = 40;
    coin_tick(false);
    EXPECT_EQ(mem(ram::credit_count), 31);
    mem(ram::coin_switches) = 0xE0;
    coin_tick(false);
    EXPECT_EQ(mem(ram::credit_count), 6);
    // A coin in free play keeps no units.
    for (int i = 0; i < 3; ++i) mem(ram::coin_switch_timers + i) = 0x1F;
    press(6, 8);
    EXPECT_EQ(mem(ram::coin_units), 0);
    EXPECT_EQ(mem(ram::credit_count), 6);
}

TEST_F(Tick, CounterPulsesOneChannelAtATimeAndTheirCoinCounts) {
    mem(ram::counter_pulses + 2) = 3;  // right: three pulses waiting
    mem(ram::counter_pulses + 1) = 1;  // left: one
    testsupport::IoLog io;
    io.attach(h.board());
    std::vector<int> starts_right, starts_left;
    u8 last = 0;
    for (int t = 0; t < 200; ++t) {
        coin_tick(false);
        const u8 out = io.values(sound::io::counter_outputs).back();
        if ((out & 1) && !(last & 1)) starts_right.push_back(t);
        if ((out & 2) && !(last & 2)) starts_left.push_back(t);
        last = out;
    }
    ASSERT_EQ(starts_right.size(), 3u);
    ASSERT_EQ(starts_left.size(), 1u);
    EXPECT_EQ(starts_right[1] - starts_right[0], 32);
    EXPECT_EQ(starts_right[2] - starts_right[1], 32);
    EXPECT_EQ(starts_left[0] - starts_right[2], 32);
    EXPECT_EQ(stat16(testsupport::COIN_STAT_OFFSETS[2]), 3);
    EXPECT_EQ(stat16(testsupport::COIN_STAT_OFFSETS[1]), 1);
    EXPECT_EQ(mem(ram::countdown_pending), 0xFF);
}

TEST_F(Tick, RotaryLatchesAccumulateSignedMoves) {
    struct Case {
        u8 from, to;
        u16 start, end;
    };
    for (Case c : {Case{0xFE, 0x03, 0x0100, 0x0105}, Case{0x03, 0xFE, 0x0002, 0xFFFD}}) {
        mem(ram::rotary_latch_last + 1) = c.from;
        mem(ram::rotary_counts + 1) = static_cast<u8>(c.start);
        mem(ram::rotary_counts_hi + 1) = static_cast<u8>(c.start >> 8);
        h.board().inputs.rotary_steps = c.to;
        h.board().inputs.rotary_center = 0;
        call(at::counter_inputs);
        EXPECT_EQ(mem(ram::rotary_counts + 1) | mem(ram::rotary_counts_hi + 1) << 8, c.end);
    }
    // A centre mark: the centre counter's high byte takes the step count's low byte.
    h.board().inputs.rotary_center = 1;
    call(at::counter_inputs);
    EXPECT_EQ(mem(ram::rotary_counts), 1);
    EXPECT_EQ(mem(ram::rotary_counts_hi), 0xFD);
}

TEST_F(Tick, PlayClocksRunOncePerSecondForThePlayersOfTheGame) {
    mem(ram::second_divider) = 250;
    mem(ram::play_state) = 0x80;
    mem(ram::player_mask) = 0x02;         // player 2's clocks
    mem(ram::continue_flags + 1) = 0xFF;  // after a continue
    mem(ram::power_on_time + 2) = 59;     // 0:59:59
    mem(ram::power_on_time + 3) = 59;
    mem(ram::player_clocks + 13) = 59;  // clock 13 at 0:59
    for (int i = 0; i < 250; ++i) call(at::play_clocks);
    for (int k : {0, 4, 8, 12}) EXPECT_EQ(mem(static_cast<u16>(ram::player_clocks + k)), 0) << k;
    EXPECT_EQ(mem(ram::player_clocks + 1), 1);
    EXPECT_EQ(mem(ram::player_clocks + 5), 1);
    EXPECT_EQ(mem(ram::player_clocks + 9), 0);   // clock 8 + p stops after the first continue
    EXPECT_EQ(mem(ram::player_clocks + 13), 0);  // 0:59 + 1 s = 1:00
    EXPECT_EQ(mem(ram::clock_minutes + 13), 1);
    EXPECT_EQ(mem(ram::power_on_time + 1), 1);  // 1:00:00
    EXPECT_EQ(mem(ram::power_on_time + 2), 0);
    EXPECT_EQ(mem(ram::power_on_time + 3), 0);
    // No game: only the powered time runs.
    mem(ram::play_state) = 0;
    for (int i = 0; i < 250; ++i) call(at::play_clocks);
    EXPECT_EQ(mem(ram::player_clocks + 1), 1);
    EXPECT_EQ(mem(ram::power_on_time + 3), 1);
    // A minute without an hour: 0:10:59 and one more second.
    mem(ram::power_on_time + 2) = 10;
    mem(ram::power_on_time + 3) = 59;
    for (int i = 0; i < 250; ++i) call(at::play_clocks);
    EXPECT_EQ(mem(ram::power_on_time + 2), 11);
    EXPECT_EQ(mem(ram::power_on_time + 3), 0);
    EXPECT_EQ(mem(ram::power_on_time + 1), 1);
    // Hour 255 and one more: the carry reaches the hours' high byte.
    const u8 before[4] = {0x00, 0xFF, 59, 59};
    for (int i = 0; i < 4; ++i) mem(static_cast<u16>(ram::power_on_time + i)) = before[i];
    for (int i = 0; i < 250; ++i) call(at::play_clocks);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mem(static_cast<u16>(ram::power_on_time + i)), i == 0 ? 1 : 0) << i;
}

// time_add: a clock's minutes and seconds into an unpacked time, 60 seconds carrying into the
// minutes, 60 minutes into the hours' low byte and on into the high byte.
TEST_F(Tick, TimesAddWithTheirCarries) {
    struct Case {
        u8 time[4], seconds, minutes, sum[4];
    } const cases[] = {
        {{0, 0, 10, 10}, 5, 3, {0, 0, 13, 15}},
        {{0, 1, 59, 30}, 45, 0, {0, 2, 0, 15}},
        {{0, 0xFF, 59, 59}, 1, 0, {1, 0, 0, 0}},
        {{0, 0, 30, 0}, 0, 45, {0, 1, 15, 0}},
    };
    for (Case const& c : cases) {
        for (int i = 0; i < 4; ++i) mem(static_cast<u16>(ram::time_work + i)) = c.time[i];
        mem(ram::player_clocks + 4) = c.seconds;
        mem(ram::clock_minutes + 4) = c.minutes;
        S.x = 4;
        call(at::time_add);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(mem(static_cast<u16>(ram::time_work + i)), c.sum[i]) << int(c.time[2]) << ":" << int(c.time[3]) << " byte " << i;
    }
}

TEST_F(Tick, PackedTimesHold12BitHoursAndSixBitMinutesAndSeconds) {
    struct Case {
        u16 hours;
        u8 minutes, seconds;
        u8 p0, p1, p2;
        u16 back_hours;
        u8 back_minutes;
    };
    const Case cases[] = {{0x04D2, 56, 7, 0x4D, 0x2E, 0x07, 0x04D2, 56},
                          {0x1234, 0x7F, 59, 0x23, 0x4F, 0xFB, 0x0234, 0x3F}};
    for (Case c : cases) {
        mem(ram::time_work) = static_cast<u8>(c.hours >> 8);
        mem(ram::time_work + 1) = static_cast<u8>(c.hours);
        mem(ram::time_work + 2) = c.minutes;
        mem(ram::time_work + 3) = c.seconds;
        S.y = 4;
        S.x = 17;
        call(at::time_pack);
        EXPECT_EQ(mem(ram::statistics + 17), c.p0);
        EXPECT_EQ(mem(ram::statistics + 18), c.p1);
        EXPECT_EQ(mem(ram::statistics + 19), c.p2);
        S.y = 17;
        S.x = 0;
        call(at::time_unpack);
        EXPECT_EQ(mem(ram::power_on_time) << 8 | mem(ram::power_on_time + 1), c.back_hours);
        EXPECT_EQ(mem(ram::power_on_time + 2), c.back_minutes);
        EXPECT_EQ(mem(ram::power_on_time + 3), c.seconds);
    }
}

TEST_F(Tick, HistogramBinsOfThirtySecondsWithTwoWideLastBins) {
    struct Case {
        u8 minutes, seconds;
        int bin;
    };
    for (Case c : {Case{7, 45, 15}, Case{7, 59, 15}, Case{8, 0, 16}, Case{11, 29, 16},
                   Case{11, 30, 17}, Case{64, 10, 0}, Case{0, 30, 1}}) {
        for (int i = 0; i < 110; ++i) mem(static_cast<u16>(ram::statistics + i)) = 0;
        mem(ram::record_queue_head) = mem(ram::record_queue_tail) = 0;
        mem(ram::player_clocks + 4) = c.seconds;
        mem(ram::clock_minutes + 4) = c.minutes;
        S.a = 4;
        S.y = 70;
        call(at::time_histogram);
        EXPECT_EQ(stat16(70 + 2 * c.bin), 1) << int(c.minutes) << ":" << int(c.seconds);
        EXPECT_EQ(mem(ram::record_queue), (70 + 2 * c.bin) / 10);  // its record is queued
        EXPECT_EQ(mem(ram::record_queue_tail), 1);
    }
}

}  // namespace
