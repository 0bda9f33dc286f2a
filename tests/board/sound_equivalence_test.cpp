// The sound chips' span runners against the cycle-by-cycle oracles of reference_sound.cpp:
// the speech chip's clock accumulator over many ratios, POKEY spans under random register
// streams (resets, pot scans, full-clock and joined channels, two-tone), and whole SoundChips
// runs with speech mid-phrase, compared sample for sample and register for register.
#include "support/reference_sound.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>

namespace {

TEST(SoundEquivalence, SpeechClockAccumulatorCountsAsCycleByCycle) {
    std::mt19937_64 rng(5);
    std::vector<double> ratios = {625000.0 / Tms5220::SOUND_CPU_HZ, 5000000.0 / 4 * 0.5 / Tms5220::SOUND_CPU_HZ,
                                  5000000.0 / 3 * 0.5 / Tms5220::SOUND_CPU_HZ, 0.25, 0.5, 0.75,
                                  std::nextafter(1.0, 0.0), 1.0, 1.7, 0.1};
    for (int i = 0; i < 6; i++) {
        double r = 0.25 + 0.75 * double(rng() >> 11) / 0x1p53;
        ratios.push_back(r);                                           // odd or even units
        ratios.push_back(std::bit_cast<double>(std::bit_cast<u64>(r) & ~u64(1)));  // even units
        // From 1/3 to 2/5 at 2 units past a multiple of 4: the ratios crossed by rotation.
        double q = 1.0 / 3 + (0.4 - 1.0 / 3) * double(rng() >> 11) / 0x1p53;
        ratios.push_back(std::ldexp(std::floor(std::ldexp(q, 52)) + 0.5, -52));
    }
    for (double ratio : ratios) {
        SCOPED_TRACE(ratio);
        double fast = 0, ref = 0;
        if (ratio == ratios[3]) fast = ref = 0.123456789;  // not on the unit grid
        long total = 0;
        while (total < 2000000) {
            int cycles = 1 + int(rng() % (rng() % 3 ? 300 : 100000));
            int max_clocks = rng() % 3 ? 1 + int(rng() % 100) : rng() % 2 ? 1 + int(rng() % 30000) : INT_MAX;
            int clocks;
            int ran = tms_chip_clocks(ratio, fast, cycles, max_clocks, clocks);
            int want_clocks = 0, want_ran = 0;
            while (want_ran < cycles && want_clocks < max_clocks) {
                want_clocks += reference::tms_cycle(ratio, ref);
                want_ran++;
            }
            ASSERT_EQ(ran, want_ran) << total;
            ASSERT_EQ(clocks, want_clocks) << total;
            ASSERT_EQ(std::bit_cast<u64>(fast), std::bit_cast<u64>(ref)) << total;
            total += ran;
        }
    }
}

void expect_same(Pokey const& a, Pokey const& b, std::string const& where) {
    for (int k = 0; k < 4; k++) {
        ASSERT_EQ(a.ch[k].audf, b.ch[k].audf) << where << " channel " << k;
        ASSERT_EQ(a.ch[k].audc, b.ch[k].audc) << where << " channel " << k;
        ASSERT_EQ(a.ch[k].borrow, b.ch[k].borrow) << where << " channel " << k;
        ASSERT_EQ(a.ch[k].counter, b.ch[k].counter) << where << " channel " << k;
        ASSERT_EQ(a.ch[k].output, b.ch[k].output) << where << " channel " << k;
        ASSERT_EQ(a.ch[k].filter, b.ch[k].filter) << where << " channel " << k;
    }
    ASSERT_EQ(a.p4, b.p4) << where;
    ASSERT_EQ(a.p5, b.p5) << where;
    ASSERT_EQ(a.p9, b.p9) << where;
    ASSERT_EQ(a.p17, b.p17) << where;
    ASSERT_EQ(a.div64, b.div64) << where;
    ASSERT_EQ(a.div15, b.div15) << where;
    ASSERT_EQ(a.audctl, b.audctl) << where;
    ASSERT_EQ(a.skctl, b.skctl) << where;
    ASSERT_EQ(a.skstat, b.skstat) << where;
    ASSERT_EQ(a.irqst, b.irqst) << where;
    ASSERT_EQ(a.allpot, b.allpot) << where;
    ASSERT_EQ(0, std::memcmp(a.pot, b.pot, sizeof a.pot)) << where;
    ASSERT_EQ(a.pot_counter, b.pot_counter) << where;
    ASSERT_EQ(a.packed, b.packed) << where;
    ASSERT_EQ(a.changed, b.changed) << where;
}

// A register write biased towards what makes things happen: short dividers, every AUDCTL and
// SKCTL mode, restarts and pot scans.
std::pair<int, u8> random_write(std::mt19937& rng) {
    static constexpr u8 SKCTL[] = {0x00, 0x03, 0x07, 0x0B, 0x0F, 0x01, 0x02, 0x08};
    int reg = int(rng() % 16);
    u8 v = u8(rng());
    switch (reg) {
    case 0: case 2: case 4: case 6: v = rng() % 2 ? u8(rng() % 8) : v; break;
    case 15: v = SKCTL[rng() % std::size(SKCTL)]; break;
    default: break;
    }
    return {reg, v};
}

// Writes that keep every channel counting from the full clock or from its partner, mostly at
// volume 0, with tiny dividers: the counters go round short cycles that the runner crosses in
// bulk. Now and then anything else, so that the chip leaves and re-enters those modes.
std::pair<int, u8> full_clock_write(std::mt19937& rng) {
    static constexpr u8 AUDCTL[] = {0x78, 0xF8, 0x78, 0xF8, 0x79, 0x7C, 0x7A, 0x58, 0x28};
    static constexpr u8 AUDC[] = {0x00, 0x20, 0x40, 0x80, 0xA0, 0xC0, 0x10, 0x60, 0xE0, 0x00, 0x01};
    static constexpr u8 SKCTL[] = {0x03, 0x07, 0x0B, 0x0F, 0x03, 0x00};
    int r = int(rng() % 16);
    if (r < 6) return {2 * int(rng() % 4), u8(rng() % 3 ? rng() % 4 : rng())};
    if (r < 10) return {2 * int(rng() % 4) + 1, AUDC[rng() % std::size(AUDC)]};
    if (r < 12) return {8, AUDCTL[rng() % std::size(AUDCTL)]};
    if (r == 12) return {15, SKCTL[rng() % std::size(SKCTL)]};
    if (r == 13) return {9, 0};
    if (r == 14) return {11, 0};
    return random_write(rng);
}

using WriteSource = std::pair<int, u8> (*)(std::mt19937&);

void pokey_spans(WriteSource next_write, unsigned seed) {
    std::mt19937 rng(seed);
    for (int run = 0; run < 40; run++) {
        Pokey fast, ref;
        for (int op = 0; op < 400; op++) {
            std::string where = "run " + std::to_string(run) + " op " + std::to_string(op);
            int what = int(rng() % 8);
            if (what < 4) {
                auto [reg, v] = next_write(rng);
                fast.write(reg, v);
                ref.write(reg, v);
            } else if (what == 4) {
                u8 dips = u8(rng());
                ASSERT_EQ(fast.read(8, dips), ref.read(8, dips)) << where;
            } else {
                int reg = int(rng() % 16);
                ASSERT_EQ(fast.read(reg, 0x55), ref.read(reg, 0x55)) << where;
            }
            int n = rng() % 4 ? 1 + int(rng() % 64) : 1 + int(rng() % 20000);
            int sum = 0;
            for (int i = 0; i < n; i++) {
                reference::pokey_step(ref);
                sum += ref.output();
            }
            ASSERT_EQ(fast.run(n), sum) << where << " span " << n;
            expect_same(fast, ref, where);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(SoundEquivalence, PokeySpansStepAsClockByClock) { pokey_spans(random_write, 11); }

TEST(SoundEquivalence, PokeyFullClockCyclesStepAsClockByClock) { pokey_spans(full_clock_write, 12); }

void ym(SoundChips& c, u8 reg, u8 value) {
    c.ym_write(0, reg);
    c.ym_write(1, value);
}

void sound_chips_spans(WriteSource next_write, unsigned seed) {
    std::mt19937 rng(seed);
    for (int run = 0; run < 6; run++) {
        auto fast = std::make_unique<SoundChips>(), ref = std::make_unique<SoundChips>();
        SoundChips* both[2] = {fast.get(), ref.get()};
        auto apply = [&](auto f) {
            for (SoundChips* c : both) f(*c);
        };
        apply([](SoundChips& c) {
            c.reset();
            c.mixer_w(0xFF);
            for (u8 ch = 0; ch < 4; ch++) {
                ym(c, u8(0x20 + ch), 0xC7);
                ym(c, u8(0x28 + ch), u8(0x40 + 5 * ch));
                for (u8 op = 0; op < 32; op += 8) {
                    ym(c, u8(0x60 + op + ch), 0x08);
                    ym(c, u8(0x80 + op + ch), 0x1F);
                }
                ym(c, 0x08, u8(0x78 | ch));
            }
            c.tms_data_w(0x60);
            c.tms_wsq_w(0);
        });
        for (int op = 0; op < 1500; op++) {
            std::string where = "run " + std::to_string(run) + " op " + std::to_string(op);
            int what = int(rng() % 16);
            int chip = int(rng() % 2);
            auto [reg, v] = next_write(rng);
            u8 b = u8(rng());
            apply([&](SoundChips& c) {
                if (what < 5)
                    c.pokey_write(chip, reg, v);
                else if (what < 7)
                    c.tms_data_w(b);
                else if (what < 10)
                    c.tms_wsq_w(b & 1);
                else if (what == 10)
                    ym(c, u8(0x28 + (b & 3)), b);
                else if (what == 11)
                    c.switch_w(b);
                else if (what == 12 && b < 24)
                    c.sndrst_w(b);
                else if (what == 13)
                    c.mixer_w(b);
                else if (what == 14 && b < 8)
                    c.output_enabled = !c.output_enabled;
            });
            ASSERT_EQ(fast->tms_readyq(), ref->tms_readyq()) << where;
            ASSERT_EQ(fast->pokey_read(chip, 8, b), ref->pokey_read(chip, 8, b)) << where;
            u64 target = fast->cycle + (rng() % 4 ? rng() % 400 : rng() % 30000);
            fast->sync(target);
            reference::sync(*ref, target);
            ASSERT_EQ(fast->phase, ref->phase) << where;
            ASSERT_EQ(fast->out, ref->out) << where;
            ASSERT_EQ(fast->tms->last_sample(), ref->tms->last_sample()) << where;
            ASSERT_EQ(fast->tms->talk_status(), ref->tms->talk_status()) << where;
            for (int k = 0; k < 4; k++) ASSERT_EQ(fast->levels[k], ref->levels[k]) << where;
            expect_same(fast->pokey(0), ref->pokeys[0], where);
            expect_same(fast->pokey(1), ref->pokeys[1], where);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(SoundEquivalence, SoundChipsSyncInSpansAsCycleByCycle) { sound_chips_spans(random_write, 3); }

// Silent POKEYs stay behind until they are accessed.
TEST(SoundEquivalence, SoundChipsWithSilentPokeysSyncAsCycleByCycle) { sound_chips_spans(full_clock_write, 4); }

// The chips as the machine drives them: each access at the cycle its clock reads, against
// chips run to that cycle by the cycle-by-cycle oracle and then accessed directly; the
// registers that act at once act at the time of the last access or slice end on both. Long
// quiet stretches alternate with speech, tones and register traffic.
TEST(SoundEquivalence, AccessesAtTheClockGiveWhatCycleByCycleGives) {
    for (unsigned run = 0; run < 4; run++) {
        std::mt19937 rng(20 + run);
        u64 now = 0;
        auto fast = std::make_unique<SoundChips>(), ref = std::make_unique<SoundChips>();
        fast->clock = [&now] { return now; };
        for (SoundChips* c : {fast.get(), ref.get()}) {
            c->reset();
            c->mixer_w(0xFF);
            ym(*c, 0x20, 0xC7);
            ym(*c, 0x28, 0x4A);
            ym(*c, 0x08, 0x78);
            c->pokey_write(0, 15, 3);
            c->pokey_write(1, 15, 3);
        }
        for (int op = 0; op < 2500; op++) {
            std::string where = "run " + std::to_string(run) + " op " + std::to_string(op);
            now += rng() % 4 ? rng() % 300 : rng() % 40000;
            int what = int(rng() % 17), chip = int(rng() % 2);
            u8 b = u8(rng());
            auto [reg, v] = rng() % 2 ? full_clock_write(rng) : random_write(rng);
            auto both = [&](auto f) {
                f(*fast);
                f(*ref);
            };
            if (what < 11) reference::sync(*ref, now);  // an access: the chips catch up first
            switch (what) {
            case 0: case 1: both([&](SoundChips& c) { c.pokey_write(chip, reg, v); }); break;
            case 2: ASSERT_EQ(fast->pokey_read(chip, reg, b), ref->pokey_read(chip, reg, b)) << where; break;
            case 3: ASSERT_EQ(fast->ym_read(0), ref->ym_read(0)) << where; break;
            case 4: both([&](SoundChips& c) { ym(c, u8(0x28 + (b & 3)), b); }); break;
            case 5: case 6: {
                // A byte through the strobe, or a speak-external command now and then.
                u8 data = (b & 3) == 0 ? 0x60 : u8(rng());
                both([&](SoundChips& c) {
                    c.tms_data_w(data);
                    c.tms_wsq_w(0);
                });
                break;
            }
            case 7: both([](SoundChips& c) { c.tms_wsq_w(1); }); break;
            case 8: case 9: ASSERT_EQ(fast->tms_readyq(), ref->tms->readyq()) << where; break;
            case 10: fast->defer(now); break;  // a slice ends
            case 11: both([&](SoundChips& c) { c.mixer_w(b); }); break;
            case 12: if (b < 40) both([&](SoundChips& c) { c.switch_w(b); }); break;
            case 13: if (b < 20) both([&](SoundChips& c) { c.sndrst_w(b); }); break;
            case 14: if (b < 10) both([](SoundChips& c) { c.reset(); }); break;
            default: {
                fast->sync(now);
                reference::sync(*ref, now);
                ASSERT_EQ(fast->cycle, ref->cycle) << where;
                ASSERT_EQ(fast->phase, ref->phase) << where;
                ASSERT_EQ(fast->out, ref->out) << where;
                for (int k = 0; k < 4; k++) ASSERT_EQ(fast->levels[k], ref->levels[k]) << where;
                ASSERT_TRUE(fast->tms->same_state(*ref->tms)) << where;
                expect_same(fast->pokey(0), ref->pokeys[0], where);
                expect_same(fast->pokey(1), ref->pokeys[1], where);
                if (::testing::Test::HasFatalFailure()) return;
            }
            }
        }
    }
}

// The machine defers the chips' run at the end of each slice: a deferred run must give what
// running at once gives, whatever reaches the chips next (accesses, the registers that act at
// once, a reset from the main CPU, a sample take).
TEST(SoundEquivalence, DeferredRunsGiveWhatRunningAtOnceGives) {
    std::mt19937 rng(9);
    auto lazy = std::make_unique<SoundChips>(), eager = std::make_unique<SoundChips>();
    SoundChips* both[2] = {lazy.get(), eager.get()};
    for (SoundChips* c : both) {
        c->reset();
        c->pokey_write(0, 15, 3);
        c->pokey_write(0, 1, 0xA8);
        ym(*c, 0x20, 0xC7);
        ym(*c, 0x08, 0x78);
    }
    u64 t = 0;
    for (int op = 0; op < 3000; op++) {
        std::string where = "op " + std::to_string(op);
        t += rng() % 40;
        lazy->defer(t);
        eager->sync(t);
        int what = int(rng() % 10);
        u8 b = u8(rng());
        std::vector<s16> got(256), want(256);
        size_t n = 0, m = 0;
        for (SoundChips* c : both) {
            switch (what) {
            case 0: c->pokey_write(0, b & 7, b); break;
            case 1: c->mixer_w(b); break;
            case 2: c->switch_w(b); break;
            case 3: c->sndrst_w(b); break;
            case 4: if (b < 16) c->reset(); break;
            case 5: (c == lazy.get() ? n : m) = c->take_samples(c == lazy.get() ? got.data() : want.data(), 128); break;
            case 6: c->tms_data_w(b); break;
            case 7: c->tms_wsq_w(b & 1); break;
            default: break;
            }
        }
        ASSERT_EQ(n, m) << where;
        ASSERT_EQ(got, want) << where;
    }
    lazy->sync(t);
    ASSERT_EQ(lazy->cycle, eager->cycle);
    ASSERT_EQ(lazy->out, eager->out);
    for (int k = 0; k < 4; k++) ASSERT_EQ(lazy->levels[k], eager->levels[k]);
    expect_same(lazy->pokey(0), eager->pokey(0), "end");
}

}  // namespace
