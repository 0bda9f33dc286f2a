/*
 * Turns register writes and a number of sound clocks into a sum of channel levels. step() defines
 * one clock: polynomial positions, prescalers and counters move, expired borrows run
 * output_rule(), and the levels are repacked if changed is set. run() must give the same result
 * faster, so it uses skip() while only counters would move, cycle_skip() along a learnt cycle
 * while silent, and step() otherwise. A change to step() therefore has to be matched in both
 * shortcuts and in the tests that admit them. A write that can alter the levels sets changed,
 * which holds off both shortcuts until a real step has repacked them.
 */
#include "board/pokey.h"

#include <algorithm>

namespace {

constexpr int DIV64_PERIOD = 28;   // sound clock / 28 = 63.9 kHz
constexpr int DIV15_PERIOD = 114;  // sound clock / 114 = 15.7 kHz

bool running(u8 skctl) { return (skctl & 3) != 0; }

}  // namespace

Pokey::Pokey() : poly17(POLY17_SIZE) {
    u32 r = 0;
    for (int i = 0; i < POLY4_SIZE; i++) {
        // The feedback is inverted, so the register can start at 0: 0, 1, 3, 7, 14 and so on. The
        // state that would repeat forever is all ones, whereas the 9-bit and 17-bit registers
        // below use plain XOR and must not start at 0.
        r = ((r << 1) | (~((r >> 2) ^ (r >> 3)) & 1)) & 0xF;
        poly4[i] = r;
    }
    r = 0;
    for (int i = 0; i < POLY5_SIZE; i++) {
        r = ((r << 1) | (~((r >> 2) ^ (r >> 4)) & 1)) & 0x1F;
        poly5[i] = r;
    }
    r = 0x1FF;
    for (int i = 0; i < POLY9_SIZE; i++) {
        r = (r >> 1) | (((r ^ (r >> 5)) & 1) << 8);
        poly9[i] = r;
    }
    r = 0x1FFFF;
    for (int i = 0; i < POLY17_SIZE; i++) {
        r = ((r & 1) << 16) | ((r >> 1) & 0xFF7F) | ((((r >> 8) ^ (r >> 13)) & 1) << 7);
        poly17[i] = r;
        // A second copy of bit 0 alone, 16 KB instead of 512 KB, for the scattered lookups in
        // cycle_skip(). Bits are only ORed in, so the array has to start zeroed.
        poly17_bits[i / 64] |= u64(r & 1) << (i % 64);
    }
    reset();
}

void Pokey::reset() {
    for (Channel& c : ch) c = Channel{};
    audctl = skctl = skstat = irqen = allpot = 0;
    irqst = 0x08;
    pot_counter = 0;
    for (u8& p : pot) p = POT_SCAN_END;
    packed = 0;
    changed = true;
    p4 = p5 = p9 = p17 = 0;
    div64 = div15 = 0;
    forget_cycle();
}

void Pokey::potgo() {
    allpot = 0;
    pot_counter = 0;
    for (u8& p : pot) p = POT_SCAN_END;
}

// A wrap to 0 arms the borrow, which step() counts down later in the same clock. With `by` 1 the
// underflow lands on that clock, giving AUDF + 1 ticks per period. With 4 it lands three clocks
// later, giving AUDF + 4 clocks: AUDF 0 reloads 255, wraps on the next clock and reloads again on
// the fourth. The counter keeps counting meanwhile, and a borrow under way is not rearmed.
void Pokey::count(int k, int by) {
    Channel& c = ch[k];
    c.counter = (c.counter + 1) & 0xFF;
    if (c.counter == 0 && c.borrow == 0) c.borrow = by;
}

void Pokey::output_rule(int k) {
    Channel& c = ch[k];
    fired |= u8(1 << k);
    // With the 5-bit gate closed the flip-flop keeps its old value, although the clock still
    // counts as fired.
    if ((c.audc & 0x80) || (poly5[p5] & 1)) {
        if (c.audc & 0x20)
            c.output ^= 1;
        else if (c.audc & 0x40)
            c.output = poly4[p4] & 1;
        else if (audctl & 0x80)
            c.output = poly9[p9] & 1;
        else
            c.output = poly17[p17] & 1;
        changed = true;
    }
}

void Pokey::underflow2() {
    // Joined, channel 1 is the low byte of a 16-bit divider and is not reloaded by its own
    // underflow, so both bytes restart here together.
    if (audctl & 0x10) {
        ch[0].borrow = 0;
        ch[0].counter = ch[0].audf ^ 0xFF;
    }
    ch[1].borrow = 0;
    ch[1].counter = ch[1].audf ^ 0xFF;
    output_rule(1);
}

void Pokey::step() {
    if (running(skctl)) {
        // Positions advance before any output rule reads them, so the rule on the s-th clock from
        // now sees position p + s. cycle_skip() relies on this.
        if (++p4 == POLY4_SIZE) p4 = 0;
        if (++p5 == POLY5_SIZE) p5 = 0;
        if (++p9 == POLY9_SIZE) p9 = 0;
        if (++p17 == POLY17_SIZE) p17 = 0;
        bool tick64 = false, tick15 = false;
        if (++div64 >= DIV64_PERIOD) div64 = 0, tick64 = true;
        if (++div15 >= DIV15_PERIOD) div15 = 0, tick15 = true;
        bool base = (audctl & 0x01) ? tick15 : tick64;

        if (audctl & 0x40)
            count(0, (audctl & 0x10) ? 7 : 4);
        else if (base)
            count(0, 1);
        if (audctl & 0x20)
            count(2, (audctl & 0x08) ? 7 : 4);
        else if (base)
            count(2, 1);
        if (base) {
            if (!(audctl & 0x10)) count(1, 1);
            if (!(audctl & 0x08)) count(3, 1);
        }

        if (tick15 || (skctl & 0x04)) {
            if (pot_counter < POT_SCAN_END) pot_counter++;
            for (int n = 0; n < 8; n++)
                if (pot[n] < pot_counter || pot_counter >= POT_SCAN_END) allpot |= u8(1 << n);
        }
    }

    // Channel 3 (and the join into 4), then channel 4.
    if (ch[2].borrow && --ch[2].borrow == 0) {
        // The low half of a joined pair carries into channel 4 and runs on through all 256 counts.
        // Channel 4 is tested next, so the carry can underflow it within this same clock.
        if (audctl & 0x08)
            count(3, 1);
        else
            ch[2].counter = ch[2].audf ^ 0xFF;
        output_rule(2);
        // The sample is taken before channel 1's own underflow is handled below. With the filter
        // off it is held at 1, which merely inverts the flip-flop.
        ch[0].filter = (audctl & 0x04) ? ch[0].output : 1;
        changed = true;
    }
    if (ch[3].borrow && --ch[3].borrow == 0) {
        if (audctl & 0x08) {
            ch[2].borrow = 0;
            ch[2].counter = ch[2].audf ^ 0xFF;
        }
        ch[3].counter = ch[3].audf ^ 0xFF;
        output_rule(3);
        ch[1].filter = (audctl & 0x02) ? ch[1].output : 1;
        changed = true;
    }
    // A borrow of 1 would expire on this clock. Channel 1's pending borrow is dropped without
    // running its output rule.
    if ((skctl & 0x08) && ch[1].borrow == 1) {
        // Two-tone: channel 2's underflow also restarts channel 1.
        ch[0].borrow = 0;
        ch[0].counter = ch[0].audf ^ 0xFF;
        ch[1].borrow = 0;
        changed = true;
        underflow2();
    } else {
        if (ch[0].borrow && --ch[0].borrow == 0) {
            if (audctl & 0x10)
                count(1, 1);
            else
                ch[0].counter = ch[0].audf ^ 0xFF;
            output_rule(0);
        }
        if (ch[1].borrow && --ch[1].borrow == 0) underflow2();
    }

    if (changed) {
        u32 p = 0;
        for (int k = 0; k < 4; k++)
            if (ch[k].output != ch[k].filter || (ch[k].audc & 0x10)) p |= u32(ch[k].audc & 0xF) << (4 * k);
        packed = p;
        changed = false;
    }
}

// Clocks from now in which step() would only move the polynomial positions, the prescalers
// and the counters without an underflow, and leave the pots and the output alone: no borrow
// under way, no output to recompute, no counter reaching 0 and no pot scan tick that could
// change ALLPOT. 0 when the next clock must be stepped.
int Pokey::quiet_clocks() const {
    for (Channel const& c : ch)
        if (c.borrow) return 0;
    if (changed) return 0;
    constexpr int FOREVER = 1 << 30;
    if (!running(skctl)) return FOREVER;  // nothing counts while held in reset
    bool slow = audctl & 0x01;
    int first_tick = slow ? DIV15_PERIOD - div15 : DIV64_PERIOD - div64;  // clock of the next base tick
    int period = slow ? DIV15_PERIOD : DIV64_PERIOD;
    int n = FOREVER;
    // The clock at which channel k's counter would reach 0.
    auto limit = [&](int k, bool full) {
        int left = 256 - ch[k].counter;
        // From counter 250, 6 counts are left: 6 clocks at the full rate, or with div64 at 20 on
        // the 64 kHz base, 8 + 28 * 5 = 148. That clock itself has to be stepped, hence the n - 1
        // returned.
        n = std::min(n, full ? left : first_tick + period * (left - 1));
    };
    limit(0, audctl & 0x40);
    limit(2, audctl & 0x20);
    // A joined high half moves only when its partner underflows, and the partner's own limit
    // already ends the stretch there.
    if (!(audctl & 0x10)) limit(1, false);
    if (!(audctl & 0x08)) limit(3, false);
    // skip() does not advance the scan counter, so a tick that matters must be stepped.
    if (pot_counter < POT_SCAN_END || allpot != 0xFF)
        n = std::min(n, (skctl & 0x04) ? 1 : DIV15_PERIOD - div15);
    return n - 1;
}

// `clocks` quiet clocks at once.
void Pokey::skip(int clocks) {
    if (!running(skctl)) return;
    p4 = int((p4 + clocks) % POLY4_SIZE);
    p5 = int((p5 + clocks) % POLY5_SIZE);
    p9 = int((p9 + clocks) % POLY9_SIZE);
    p17 = int((p17 + clocks) % POLY17_SIZE);
    int ticks64 = (div64 + clocks) / DIV64_PERIOD, ticks15 = (div15 + clocks) / DIV15_PERIOD;
    div64 = (div64 + clocks) % DIV64_PERIOD;
    div15 = (div15 + clocks) % DIV15_PERIOD;
    int base = (audctl & 0x01) ? ticks15 : ticks64;
    // No wrap mask is needed, since quiet_clocks() stops short of a counter reaching 0.
    ch[0].counter += (audctl & 0x40) ? clocks : base;
    ch[2].counter += (audctl & 0x20) ? clocks : base;
    if (!(audctl & 0x10)) ch[1].counter += base;
    if (!(audctl & 0x08)) ch[3].counter += base;
}

bool Pokey::cycle_ok() const {
    // Both pairs must be joined and fully clocked with the high-pass bits off. The prescalers then
    // move no counter, so the next counters and borrows follow from the present ones alone.
    return running(skctl) && (audctl & 0x7E) == 0x78 && !changed && pot_counter >= POT_SCAN_END && !cyc_failed &&
           silent();
}

u64 Pokey::shape() const {
    u64 v = 0;
    for (int k = 0; k < 4; k++) v |= u64(u32(ch[k].counter) | u32(ch[k].borrow) << 8) << (16 * k);
    return v;
}

void Pokey::forget_cycle() {
    cyc_len = hist_n = 0;
    cyc_failed = false;
}

// One clock stepped while learning the cycle.
void Pokey::cycle_step() {
    if (hist_n == 0) hist[hist_n++] = shape();
    fired = 0;
    step();
    u64 s = shape();
    for (int m = 0; m < hist_n; m++) {
        if (hist[m] != s) continue;
        cyc_len = hist_n - m;
        for (int p = 0; p < cyc_len; p++) {
            cyc[p] = hist[m + p];
            // Phase 0 takes the firing of the clock that closed the loop, because its first visit
            // may have come from outside the cycle or have no firing recorded. After A B C D and
            // then B, the cycle is B C D, and B's entry belongs to the clock from D.
            cyc_fired[p] = p ? hist_fired[m + p] : fired;
        }
        hist_n = 0;
        return;
    }
    if (hist_n == CYCLE_MAX) {
        // No repeat within 64 states: stop trying until a register write or reset.
        cyc_failed = true;
        hist_n = 0;
        return;
    }
    hist_fired[hist_n] = fired;
    hist[hist_n++] = s;
}

// `clocks` clocks along the learnt cycle; 0 when the counters are not on it.
int Pokey::cycle_skip(int clocks) {
    u64 now = shape();
    int ph = 0;
    while (ph < cyc_len && cyc[ph] != now) ph++;
    if (ph == cyc_len) return 0;
    int len = cyc_len;
    long long n = clocks;
    int end_ph = int((ph + n) % len);
    for (int k = 0; k < 4; k++) {
        u8 bit = u8(1 << k);
        Channel& c = ch[k];
        bool always = c.audc & 0x80;
        // The clocks s in 1..n on which channel k's output rule runs, last first: the last one
        // of each firing phase, then a cycle earlier each round.
        long long last[CYCLE_MAX];
        int m = 0;
        for (int p = 0; p < len; p++) {
            if (!(cyc_fired[p] & bit)) continue;
            // Example: length 7, start phase 2, n 20 ends at phase 1. Phase 5 was last reached 3
            // clocks before the end, at s = 17, and (2 + 17) % 7 is 5.
            long long s = n - (end_ph >= p ? end_ph - p : end_ph - p + len);
            int i = m++;
            for (; i > 0 && last[i - 1] < s; i--) last[i] = last[i - 1];
            last[i] = s;
        }
        if (m == 0 || last[0] < 1) continue;
        bool toggle = c.audc & 0x20, done = false;
        int toggles = 0;
        // Walking backwards lets a sampled output stop at the latest clock whose gate was open, as
        // earlier samples were overwritten. A pure tone has to visit every firing, since only the
        // parity of its toggles counts.
        for (long long back = 0; !done && last[0] - back >= 1; back += len) {
            for (int i = 0; i < m; i++) {
                long long s = last[i] - back;
                if (s < 1) break;
                if (!always && !(poly5[(p5 + s) % POLY5_SIZE] & 1)) continue;
                if (toggle) {
                    toggles++;
                    continue;
                }
                if (c.audc & 0x40)
                    c.output = poly4[(p4 + s) % POLY4_SIZE] & 1;
                else if (audctl & 0x80)
                    c.output = poly9[(p9 + s) % POLY9_SIZE] & 1;
                else
                    c.output = poly17_bit(int((p17 + s) % POLY17_SIZE));
                done = true;
                break;
            }
        }
        if (toggle) c.output ^= u8(toggles & 1);
        // The high-pass samples are set to 1 (AUDCTL bits 1-2 are clear here).
        if (k >= 2) ch[k - 2].filter = 1;
    }
    // The scan is already over here, so a single scan tick sets all the bits, undoing a value
    // loaded by reading ALLPOT.
    if (allpot != 0xFF && ((skctl & 0x04) || div15 + n >= DIV15_PERIOD)) allpot = 0xFF;
    p4 = int((p4 + n) % POLY4_SIZE);
    p5 = int((p5 + n) % POLY5_SIZE);
    p9 = int((p9 + n) % POLY9_SIZE);
    p17 = int((p17 + n) % POLY17_SIZE);
    div64 = int((div64 + n) % DIV64_PERIOD);
    div15 = int((div15 + n) % DIV15_PERIOD);
    u64 end = cyc[end_ph];
    for (int k = 0; k < 4; k++) {
        ch[k].counter = int(end >> (16 * k) & 0xFF);
        ch[k].borrow = int(end >> (16 * k + 8) & 0xFF);
    }
    return clocks;
}

int Pokey::run(int clocks) {
    int sum = 0;
    while (clocks > 0) {
        int quiet = std::min(quiet_clocks(), clocks);
        if (quiet > 0) {
            // The history must hold consecutive clocks, so a jump or a plain step discards it.
            hist_n = 0;
            skip(quiet);
            sum += quiet * output();
            clocks -= quiet;
            continue;
        }
        if (cycle_ok()) {
            if (cyc_len == 0) {
                cycle_step();
                sum += output();
                clocks--;
                continue;
            }
            int done = cycle_skip(clocks);
            if (done) {
                // Nothing is added to the sum: the cycle is used only while all volumes are 0.
                clocks -= done;
                continue;
            }
        }
        hist_n = 0;
        step();
        sum += output();
        clocks--;
    }
    return sum;
}

u8 Pokey::read(int reg, u8 pot_input) {
    reg &= 0xF;
    switch (reg) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
        return (allpot & (1 << reg)) ? pot[reg] : pot_counter;
    case 8:
        if (running(skctl)) allpot = pot_input;
        return allpot;
    case 9:
        return 9;
    case 10:
        return (audctl & 0x80) ? u8(poly9[p9]) : u8(poly17[p17] >> 8);
    case 11: case 12:
        return 0xFF;
    case 13:
        return 0;
    case 14:
        return u8(~irqst);
    default:
        return u8(~skstat);
    }
}

void Pokey::write(int reg, u8 value) {
    reg &= 0xF;
    forget_cycle();
    switch (reg) {
    case 0: case 2: case 4: case 6:
        // The running counter is left alone; the new value takes effect at the next reload.
        ch[reg / 2].audf = value;
        break;
    case 1: case 3: case 5: case 7:
        ch[reg / 2].audc = value;
        changed = true;
        break;
    case 8:
        audctl = value;
        changed = true;
        break;
    case 9:
        for (int k = 0; k < 4; k++) {
            ch[k].borrow = 0;
            ch[k].counter = ch[k].audf ^ 0xFF;
            ch[k].output = 0;
            // With the outputs cleared, channels 1 and 2 start at their volume and channels 3 and
            // 4 at 0, unless volume-only is set.
            ch[k].filter = k < 2 ? 1 : 0;
        }
        changed = true;
        break;
    case 10:
        skstat &= 0x1F;
        break;
    case 11:
        if (running(skctl)) potgo();
        break;
    case 12: case 13:
        break;
    case 14:
        if (irqst & ~value) irqst &= value | 0x08;
        irqen = value;
        break;
    default:
        if (value != skctl) {
            skctl = value;
            // Entering reset zeroes the prescalers and table positions, so RANDOM stays fixed
            // until release. The channel counters keep their values, and step() still lets a
            // borrow under way run out.
            if (!running(skctl)) {
                skstat &= 0x1F;
                irqst &= 0x08;
                irqen = 0;
                div64 = div15 = 0;
                p4 = p5 = p9 = p17 = 0;
            }
        }
        changed = true;
        break;
    }
}
