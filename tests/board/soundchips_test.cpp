// The chip set: YM2151 timers and busy flag through the host, the clock and catch-up, the mix's
// rate, gains, channel placement, queue, meters and the moving of the chip time.
#include "board/soundchips.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr u8 TIMER_A_FLAG = 0x01;
constexpr u8 TIMER_B_FLAG = 0x02;
constexpr u8 BUSY_FLAG = 0x80;

void ym(SoundChips& c, u8 reg, u8 value) {
    c.ym_write(0, reg);
    c.ym_write(1, value);
}

// Timer A with value a: (1024 - a) x 64 YM2151 clocks, half as many sound-CPU cycles.
void start_timer_a(SoundChips& c, int a) {
    ym(c, 0x10, u8(a >> 2));
    ym(c, 0x11, u8(a & 3));
    ym(c, 0x14, 0x05);  // load and flag timer A
}

u8 status(SoundChips& c) { return c.ym_read(1); }

TEST(SoundChipsYm, TimersFireOnTheirCycleAndRestart) {
    SoundChips c;
    c.reset();
    start_timer_a(c, 1014);  // 640 YM clocks = 320 cycles
    c.sync(319);
    EXPECT_EQ(status(c) & TIMER_A_FLAG, 0);
    c.sync(320);
    EXPECT_EQ(status(c) & TIMER_A_FLAG, TIMER_A_FLAG);
    EXPECT_EQ(c.ym->timer_end[0], 1280u) << "restarted from its expiry";
    ym(c, 0x14, 0x15);  // clear the flag, keep the timer
    EXPECT_EQ(status(c) & TIMER_A_FLAG, 0);
    c.sync(639);
    EXPECT_EQ(status(c) & TIMER_A_FLAG, 0);
    c.sync(640);
    EXPECT_EQ(status(c) & TIMER_A_FLAG, TIMER_A_FLAG);

    ym(c, 0x12, 250);   // timer B: 16 x (256 - 250) x 64 YM clocks = 3072 cycles
    ym(c, 0x14, 0x0A);  // load and flag timer B; timer A stops
    EXPECT_EQ(c.ym->timer_end[0], Ym2151Host::STOPPED);
    // The engine shortens the first period by its free-running divider's phase.
    u64 start = c.cycle;
    c.sync(start + 3072 - 16 * 32);
    EXPECT_EQ(status(c) & TIMER_B_FLAG, 0);
    while (!(status(c) & TIMER_B_FLAG) && c.cycle < start + 3072) c.sync(c.cycle + 1);
    EXPECT_EQ(status(c) & TIMER_B_FLAG, TIMER_B_FLAG);
    ym(c, 0x14, 0x2A);  // clear the flag
    start = c.cycle;
    c.sync(start + 3071);
    EXPECT_EQ(status(c) & TIMER_B_FLAG, 0);
    c.sync(start + 3072);
    EXPECT_EQ(status(c) & TIMER_B_FLAG, TIMER_B_FLAG);
}

TEST(SoundChipsYm, TimersFireWithOutputOffAndBehindTheTarget) {
    SoundChips c;
    c.reset();
    c.output_enabled = false;
    start_timer_a(c, 1023);  // 64 YM clocks
    c.sync(10000);
    EXPECT_EQ(status(c) & TIMER_A_FLAG, TIMER_A_FLAG);
    EXPECT_TRUE(c.out.empty());
    EXPECT_EQ(c.level_samples, 0u);
    c.output_enabled = true;
    ym(c, 0x14, 0x15);
    c.sync(5000);  // not ahead: nothing runs
    EXPECT_EQ(c.cycle, 10000u);
    EXPECT_TRUE(c.out.empty());
}

TEST(SoundChipsYm, BusyFlagLastsSixtyFourYmClocksAfterAWrite) {
    SoundChips c;
    c.reset();
    u64 t = 1000;
    c.clock = [&] { return t; };
    ym(c, 0x20, 0xC7);
    EXPECT_EQ(c.cycle, 1000u) << "the access caught the chips up first";
    EXPECT_EQ(status(c) & BUSY_FLAG, BUSY_FLAG);
    t = 1031;
    EXPECT_EQ(status(c) & BUSY_FLAG, BUSY_FLAG);
    t = 1032;
    EXPECT_EQ(status(c) & BUSY_FLAG, 0);
    EXPECT_EQ(c.ym_read(0), 0xFF);
    EXPECT_EQ(c.write_counts[0], 2u);
}

TEST(SoundChipsMix, OneStereoFramePerThirtyTwoCycles) {
    SoundChips c;
    c.reset();
    c.sync(32 * 1000 + 31);
    EXPECT_EQ(c.queued_frames(), 1000u);
    EXPECT_EQ(c.phase, 31);
    c.sync(32 * 1001);
    EXPECT_EQ(c.queued_frames(), 1001u);
    EXPECT_EQ(SoundChips::SAMPLE_HZ, 55930.39453125);
    std::vector<s16> buf(2 * 2000, 7);
    EXPECT_EQ(c.take_samples(buf.data(), 1), 1u);
    EXPECT_EQ(c.queued_frames(), 1000u);
    EXPECT_EQ(c.take_samples(buf.data(), 2000), 1000u);
    EXPECT_EQ(c.queued_frames(), 0u);
    EXPECT_EQ(c.take_samples(buf.data(), 5), 0u);
}

TEST(SoundChipsMix, PokeysArePlacedLeftAndRight) {
    auto frame = [](int chip, int channels) {
        SoundChips c;
        c.reset();
        c.pokey_write(chip, 15, 3);
        for (int k = 0; k < channels; k++) c.pokey_write(chip, 1 + 2 * k, 0x1F);
        c.sync(32 * 10);
        s16 f[2];
        c.sync(32 * 11);
        c.take_samples(f, 1);  // a frame of the first ten, all alike
        return std::pair<s16, s16>(f[0], f[1]);
    };
    // Volume 15 for all 32 cycles of a sample: the per-cycle sum is 15 (of 44 full scale).
    double one = 15 * 32 * 744.7045454545455 * 0.03125 / 32768 * 1.35 * SoundChips::POKEY_GAIN_0;
    auto left = frame(0, 1);
    EXPECT_EQ(left.first, s16(32767 * one));
    EXPECT_EQ(left.second, 0);
    auto right = frame(1, 1);
    EXPECT_EQ(right.first, 0);
    EXPECT_EQ(right.second, s16(32767 * one));
    // Four channels at 15 exceed the full-scale sum: the term is capped.
    auto capped = frame(0, 4);
    EXPECT_EQ(capped.first, s16(32767 * 1.3499588012695314 * SoundChips::POKEY_GAIN_0));
}

TEST(SoundChipsMix, YmChannelsFollowTheirOutputBits) {
    auto sides = [](u8 rl) {
        SoundChips c;
        c.reset();
        ym(c, 0x20, u8(rl | 7));  // all four operators to the output
        ym(c, 0x28, 0x4A);
        for (u8 op : {0x00, 0x08, 0x10, 0x18}) {
            ym(c, u8(0x40 + op), 0x01);  // multiple 1
            ym(c, u8(0x60 + op), 0x00);  // loudest
            ym(c, u8(0x80 + op), 0x1F);  // fastest attack
        }
        ym(c, 0x08, 0x78);  // key on, channel 0
        c.sync(32 * 2000);
        std::vector<s16> pcm(c.queued_frames() * 2);
        c.take_samples(pcm.data(), pcm.size() / 2);
        long l = 0, r = 0;
        for (size_t i = 0; i < pcm.size(); i += 2) l += std::abs(pcm[i]), r += std::abs(pcm[i + 1]);
        return std::pair<long, long>(l, r);
    };
    auto left = sides(0x40);
    EXPECT_GT(left.first, 100000);
    EXPECT_EQ(left.second, 0);
    auto right = sides(0x80);
    EXPECT_EQ(right.first, 0);
    EXPECT_GT(right.second, 100000);
}

TEST(SoundChipsMix, MutesMetersAndQueueCap) {
    SoundChips c;
    c.reset();
    c.pokey_write(0, 15, 3);
    c.pokey_write(0, 1, 0x1F);
    c.pokey_mute = 0.0f;
    c.sync(32 * 100);
    std::vector<s16> pcm(200);
    c.take_samples(pcm.data(), 100);
    EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](s16 v) { return v == 0; }));
    EXPECT_EQ(c.level_samples, 100u);
    double p = 15 * 32 * 744.7045454545455 * 0.03125 / 32768 * 1.35 * SoundChips::POKEY_GAIN_0;
    EXPECT_NEAR(c.levels[1], 100 * p * p, 1e-9) << "meters are taken before the mutes";
    EXPECT_EQ(c.levels[2], 0.0);
    EXPECT_EQ(c.write_counts[1], 2u);

    c.sync(c.cycle + 32 * 60000);
    EXPECT_EQ(c.out.size(), SoundChips::QUEUE_LIMIT) << "96,000 values at most";
    EXPECT_EQ(c.level_samples, 60100u) << "dropped samples are still metered";
}

TEST(SoundChipsMix, MixerRegisterSetsTheThreeGains) {
    struct Case {
        u8 value;
        double ym, pokey, speech;
    };
    auto g = [](double a) { return (1 / a) / (50 + 1 / a); };
    Case const cases[] = {
        {0x00, 0.20675864827034593, 0.23059768064228367, 0.20675864827034593},
        {0x07, 1.0, 0.23059768064228367, 0.20675864827034593},
        {0xFF, 1.0, 1.0, 1.0},
        {0x01, g(0.02127659574468085 + 0.045454545454545456), 0.23059768064228367, g(0.03127659574468085 + 0.045454545454545456)},
        {0x06, g(0.01), 0.23059768064228367, g(0.03127659574468085 + 0.045454545454545456)},
        {0x08, g(0.03127659574468085 + 0.045454545454545456), 0.3055555555555556, g(0.03127659574468085 + 0.045454545454545456)},
        {0x10, g(0.03127659574468085 + 0.045454545454545456), 0.4845360824742268, g(0.03127659574468085 + 0.045454545454545456)},
        {0xC3, g(0.045454545454545456), 0.23059768064228367, g(0.01)},
        {0xA0, g(0.03127659574468085 + 0.045454545454545456), 0.23059768064228367, g(0.02127659574468085)},
    };
    SoundChips c;
    for (Case const& k : cases) {
        c.mixer_w(k.value);
        EXPECT_DOUBLE_EQ(c.ym_gain, k.ym) << int(k.value);
        EXPECT_DOUBLE_EQ(c.pokey_gain, k.pokey) << int(k.value);
        EXPECT_DOUBLE_EQ(c.speech_gain, k.speech) << int(k.value);
    }
}

TEST(SoundChipsMix, ChipResetRegisterActsOnChangesOfBitZero) {
    SoundChips c;
    c.reset();
    c.mixer_w(0xFF);
    c.sndrst_w(0);  // unchanged: nothing
    EXPECT_EQ(c.ym_gain, 1.0);
    c.sndrst_w(1);
    EXPECT_EQ(c.ym_gain, SoundChips::YM_GAIN_0);
    c.mixer_w(0xFF);
    c.sndrst_w(3);  // bit 0 still 1
    EXPECT_EQ(c.ym_gain, 1.0);
    start_timer_a(c, 1000);
    c.sndrst_w(0);  // resets the YM2151: its timer stops
    EXPECT_EQ(c.ym->timer_end[0], Ym2151Host::STOPPED);
    c.switch_w(0x20);
    EXPECT_NEAR(c.tms->clock, 833333.333, 0.001);
    c.switch_w(0xDF);
    EXPECT_EQ(c.tms->clock, 625000.0);
}

TEST(SoundChipsClock, MovedBaseKeepsSoundAndPendingTimers) {
    SoundChips c;
    c.reset();
    u64 t = 0;
    c.clock = [&] { return t; };
    t = 1000000;
    start_timer_a(c, 1014);  // due 320 cycles after 1,000,000
    c.take_samples(std::vector<s16>(2 * 40000).data(), 40000);
    // The machine's count restarts; without moving the chips nothing would run until the new
    // count passed 1,000,000.
    c.rebase(0);
    t = 0;
    c.sync(32 * 10);
    EXPECT_EQ(c.queued_frames(), 10u);
    EXPECT_EQ(status(c) & TIMER_A_FLAG, TIMER_A_FLAG);
    EXPECT_EQ(c.cycle, 320u);
    EXPECT_EQ(c.ym->timer_end[0], 1280u);
}

TEST(SoundChipsClock, AccessesCatchUpToTheClock) {
    SoundChips c;
    c.reset();
    u64 t = 32 * 5;
    c.clock = [&] { return t; };
    c.pokey_write(0, 15, 3);
    EXPECT_EQ(c.queued_frames(), 5u);
    t = 32 * 7;
    c.pokey_read(1, 10, 0);
    EXPECT_EQ(c.queued_frames(), 7u);
    t = 32 * 8;
    c.tms_data_w(0);
    t = 32 * 9;
    c.tms_wsq_w(1);
    t = 32 * 10;
    c.tms_readyq();  // READY up: the run is owed, and made before anything else acts
    c.mixer_w(0);    // acts at once, no catch-up
    c.switch_w(0);
    c.sndrst_w(1);
    t = 32 * 20;
    EXPECT_EQ(c.queued_frames(), 10u);
    EXPECT_EQ(c.write_counts[3], 1u);
}

}  // namespace
