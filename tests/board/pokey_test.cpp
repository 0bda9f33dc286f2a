// POKEY: tone frequencies measured from the mixed samples, the polynomial counters and the
// channel output against a python model, registers.
#include "board/pokey.h"
#include "board/soundchips.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Tests the sound chip at two levels. Tones are played through SoundChips and a python script
// measures their frequency from the mixed samples; the other tests drive a bare Pokey, mostly
// clock by clock, and look at its output, registers and fields. Nothing counts until register 15
// takes the chip out of reset, so a test that needs it running writes that register first, with
// the two low bits set, and sets up the channels afterwards.
constexpr double CLOCK = 1789772.625;

// Plays POKEY 0 channel `ch` (or the joined pair) for `seconds` and measures the tone on the
// left side with the python judge.
double measure(std::vector<std::pair<int, u8>> const& writes, double seconds) {
    SoundChips chips;
    chips.reset();
    chips.pokey_write(0, 15, 3);
    for (auto const& w : writes) chips.pokey_write(0, w.first, w.second);
    chips.sync(u64(CLOCK * seconds));
    // One frame is a left and a right s16, so the buffer holds two values per frame and
    // take_samples is given half its size.
    std::vector<s16> pcm(chips.queued_frames() * 2);
    chips.take_samples(pcm.data(), pcm.size() / 2);
    testsupport::TempDir dir;
    std::string path = dir.file("tone.raw");
    std::vector<u8> bytes(pcm.size() * 2);
    std::memcpy(bytes.data(), pcm.data(), bytes.size());
    EXPECT_TRUE(testsupport::write_bytes(path, bytes));
    std::string out;
    EXPECT_EQ(testsupport::run_python("board/pokey_freq.py", {path, std::to_string(SoundChips::SAMPLE_HZ), "0"}, &out), 0);
    // std::stod throws when the script printed no number; the EXPECT above has by then recorded
    // the script's failure.
    return std::stod(out);
}

TEST(PokeyTone, FrequencyFollowsTheDividers) {
    struct Case {
        char const* what;
        std::vector<std::pair<int, u8>> writes;
        double hz;
    };
    // The output flips at each underflow, so one period is two runs of the divider. A run is AUDF
    // + 1 ticks of the 28-clock or 114-clock base, AUDF + 4 clocks at full clock and AUDF + 7 for
    // a joined pair. AUDF 9 gives 1789772.625 / 28 / 20, about 3196 Hz; the pair 0x03E8 is 1000
    // and gives 1789772.625 / 2014, about 889 Hz.
    Case const cases[] = {
        {"64 kHz, AUDF 9", {{8, 0x00}, {0, 9}, {1, 0xA8}}, CLOCK / 28 / (2 * (9 + 1))},
        {"64 kHz, AUDF 63", {{8, 0x00}, {0, 63}, {1, 0xAF}}, CLOCK / 28 / (2 * (63 + 1))},
        {"64 kHz, AUDF 255", {{8, 0x00}, {0, 255}, {1, 0xA4}}, CLOCK / 28 / (2 * (255 + 1))},
        {"channel 2", {{8, 0x00}, {2, 99}, {3, 0xA8}}, CLOCK / 28 / (2 * (99 + 1))},
        {"15 kHz, AUDF 20", {{8, 0x01}, {0, 20}, {1, 0xA8}}, CLOCK / 114 / (2 * (20 + 1))},
        {"full clock, AUDF 200", {{8, 0x40}, {0, 200}, {1, 0xA8}}, CLOCK / (2 * (200 + 4))},
        {"joined 1+2, 1000", {{8, 0x50}, {0, 0xE8}, {2, 0x03}, {3, 0xA8}, {9, 0}}, CLOCK / (2 * (1000 + 7))},
    };
    for (Case const& c : cases) {
        double hz = measure(c.writes, 0.5);
        // A tolerance of 0.1 % still tells AUDF + 4 from AUDF + 1 at AUDF 200, where the two
        // differ by about 1.5 %.
        EXPECT_NEAR(hz, c.hz, c.hz * 0.001) << c.what;
    }
}

TEST(PokeyPoly, TablesRunThroughTheirSequences) {
    Pokey p;
    // Each value is the last one shifted left, with a 1 coming in when bits 3 and 2 are equal: 7
    // (0111) gives 14, and 14 (1110) gives 13. State 15 would lead back to itself, so it is not in
    // the cycle, and 0 leads back to 1.
    u32 const poly4[15] = {1, 3, 7, 14, 13, 11, 6, 12, 9, 2, 5, 10, 4, 8, 0};
    EXPECT_TRUE(std::equal(poly4, poly4 + 15, p.poly4));
    EXPECT_EQ(p.poly9[510], 0x1FFu) << "the 9-bit register is back at its start after 511 steps";
    EXPECT_EQ(p.poly17[131070], 0x1FFFFu);
    EXPECT_EQ(p.poly17.size(), 131071u);
}

TEST(PokeyPoly, NoiseOutputMatchesThePythonModel) {
    struct Case {
        u8 audctl, audc, audf;
    };
    Case const cases[] = {
        {0x40, 0x08, 3},   // 5-bit gated 17-bit noise, full clock
        {0xC0, 0x08, 3},   // 5-bit gated 9-bit noise
        {0x40, 0x48, 1},   // 5-bit gated 4-bit noise
        {0x40, 0xC8, 0},   // 4-bit noise alone
        {0x40, 0x88, 5},   // 17-bit noise alone
        {0x00, 0x0C, 0},   // 64 kHz base clock
        {0x40, 0x28, 2},   // 5-bit gated pure tone
    };
    int const clocks = 6000;
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "AUDCTL " << int(c.audctl) << " AUDC " << int(c.audc));
        Pokey p;
        p.write(15, 3);
        p.write(8, c.audctl);
        p.write(0, c.audf);
        p.write(1, c.audc);
        // Register 9 reloads the dividers from AUDF, so this write comes after the others to give
        // the run a known start.
        p.write(9, 0);
        std::string levels, randoms;
        char buf[4];
        for (int i = 0; i < clocks; i++) {
            p.step();
            // Only channel 1 has a volume, so the level is at most 15 and takes one hex digit.
            // RANDOM takes two, so clock i is at digit i of one string and at 2 * i of the other.
            std::snprintf(buf, sizeof buf, "%x", p.output());
            levels += buf;
            std::snprintf(buf, sizeof buf, "%02x", p.read(10, 0));
            randoms += buf;
        }
        std::string out;
        ASSERT_EQ(testsupport::run_python("board/pokey_model.py",
                                          {std::to_string(c.audctl), std::to_string(c.audc),
                                           std::to_string(c.audf), std::to_string(clocks)},
                                          &out),
                  0);
        std::istringstream lines(out);
        std::string want_levels, want_randoms;
        std::getline(lines, want_levels);
        std::getline(lines, want_randoms);
        EXPECT_EQ(levels, want_levels);
        EXPECT_EQ(randoms, want_randoms);
        // The levels must hold both zero and nonzero digits, or a match with the model could come
        // from a channel that never changes.
        EXPECT_NE(levels.find('0'), std::string::npos);
        EXPECT_NE(levels.find_first_not_of('0'), std::string::npos);
    }
}

TEST(PokeyRegisters, NothingCountsUntilSkctlLeavesReset) {
    Pokey p;
    p.write(0, 0);
    p.write(1, 0xA8);
    u8 r = p.read(10, 0);
    for (int i = 0; i < 1000; i++) p.step();
    EXPECT_EQ(p.read(10, 0), r);
    EXPECT_EQ(p.ch[0].counter, 0);
    EXPECT_EQ(p.read(8, 0xAB), 0) << "ALLPOT, not the DIP byte";
    p.write(15, 3);
    for (int i = 0; i < 20; i++) p.step();
    EXPECT_NE(p.read(10, 0), r);
}

TEST(PokeyRegisters, PotInputsAndScan) {
    Pokey p;
    p.write(15, 3);
    EXPECT_EQ(p.read(8, 0x08), 0x08);
    EXPECT_EQ(p.allpot, 0x08);
    EXPECT_EQ(p.read(3, 0), 228) << "bit 3 of ALLPOT set: POT3";
    EXPECT_EQ(p.read(2, 0), p.pot_counter);
    // POTGO restarts the scan; the counter climbs once per 15 kHz tick up to 228.
    p.write(11, 0);
    EXPECT_EQ(p.allpot, 0);
    p.pot[5] = 10;
    // Eleven ticks of 114 clocks bring the counter to 11, past the 10 set for pot 5 but not past
    // the others' values, so bit 5 (0x20) alone is set.
    for (int i = 0; i < 114 * 11; i++) p.step();
    EXPECT_EQ(p.pot_counter, 11);
    EXPECT_EQ(p.allpot, 0x20);
    for (int i = 0; i < 114 * 300; i++) p.step();
    EXPECT_EQ(p.pot_counter, 228);
    EXPECT_EQ(p.allpot, 0xFF);
    p.write(15, 7);  // fast scan: every clock
    // The last scan left the counter at 228, so it is restarted here to climb from 0: 50 clocks,
    // 50 counts.
    p.write(11, 0);
    for (int i = 0; i < 50; i++) p.step();
    EXPECT_EQ(p.pot_counter, 50);
}

TEST(PokeyRegisters, ReadsOfFixedAndStatusRegisters) {
    Pokey p;
    EXPECT_EQ(p.read(9, 0), 9);
    EXPECT_EQ(p.read(11, 0), 0xFF);
    EXPECT_EQ(p.read(12, 0), 0xFF);
    EXPECT_EQ(p.read(13, 0), 0);
    EXPECT_EQ(p.read(14, 0), 0xF7);
    EXPECT_EQ(p.read(15, 0), 0xFF);
    EXPECT_EQ(p.read(16 + 9, 0), 9) << "registers repeat every 16";
    // Set by hand so that all bits are there to be cleared. Writing register 14 drops the status
    // bits it does not enable, except bit 3: 0xF0 turns 0xFF into 0xF8, and 0x00 then leaves 0x08.
    p.irqst = 0xFF;
    p.write(14, 0xF0);
    EXPECT_EQ(p.irqst, 0xF8);
    p.write(14, 0x00);
    EXPECT_EQ(p.irqst, 0x08);
    EXPECT_EQ(p.irqen, 0);
    p.skstat = 0xFF;
    p.write(10, 0);
    EXPECT_EQ(p.skstat, 0x1F);
}

TEST(PokeyRegisters, VolumeOnlyAndHighPassSample) {
    Pokey p;
    p.write(15, 3);
    p.write(1, 0xA8);  // pure tone: output 0 equals the filter sample 0 after reset
    p.step();
    EXPECT_EQ(p.output(), 0);
    // Bit 4 of AUDC puts out the volume whatever the tone does: 0x18 gives 8, and four channels at
    // 0x1F give 4 * 15 = 60.
    p.write(1, 0x18);
    p.step();
    EXPECT_EQ(p.output(), 8);
    for (int k = 0; k < 4; k++) p.write(1 + 2 * k, 0x1F);
    p.step();
    EXPECT_EQ(p.output(), 60);
}

TEST(PokeyRegisters, StimerRestartsAllDividers) {
    Pokey p;
    p.write(15, 3);
    for (int k = 0; k < 4; k++) p.write(2 * k, u8(0x10 * (k + 1)));
    // About 17 ticks of the 28-clock base, enough to move the counters away from their start, so
    // the checks below see the effect of the restart.
    for (int i = 0; i < 500; i++) p.step();
    p.write(9, 0);
    for (int k = 0; k < 4; k++) {
        // The product is taken before the ^, so a restarted counter holds the complement of AUDF:
        // 0x10 gives 0xEF and 0x40 gives 0xBF.
        EXPECT_EQ(p.ch[k].counter, 0x10 * (k + 1) ^ 0xFF);
        EXPECT_EQ(p.ch[k].borrow, 0);
        EXPECT_EQ(p.ch[k].output, 0);
        EXPECT_EQ(p.ch[k].filter, k < 2 ? 1 : 0);
    }
}

TEST(PokeyRegisters, TwoToneRestartsChannelOneFromChannelTwo) {
    auto toggles = [](u8 skctl) {
        Pokey p;
        p.write(15, skctl);
        p.write(0, 200);  // channel 1 alone would toggle every 201 ticks
        p.write(1, 0xA8);
        p.write(2, 20);
        p.write(9, 0);
        int n = 0, last = p.ch[0].output;
        // This is 2000 ticks of the 28-clock base. At 201 ticks a toggle channel 1 manages 9 (2000
        // / 201 = 9.95), while channel 2 underflows every 21 ticks, long before channel 1 could
        // get there.
        for (int i = 0; i < 28 * 2000; i++) {
            p.step();
            // The comma keeps both assignments under the if, so `last` moves only when a toggle is
            // counted.
            if (p.ch[0].output != last) n++, last = p.ch[0].output;
        }
        return n;
    };
    EXPECT_GE(toggles(0x03), 9);
    EXPECT_EQ(toggles(0x0B), 0) << "channel 2's underflows restart channel 1 before it can";
}

}  // namespace
