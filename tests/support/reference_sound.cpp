/*
 * Advances the sound chips a single cycle at a time, and sync is the entry that drives them
 * together. For each POKEY, a counter that wraps starts a short borrow delay, and the end of that
 * delay reloads the counter and may change the channel's output. The order of steps within a cycle
 * matters, because one channel's underflow can clock or filter another in the same cycle.
 */
#include "support/reference_sound.h"

namespace reference {

namespace {

bool running(u8 skctl) { return (skctl & 3) != 0; }

// Counters count up from audf ^ 0xFF, so audf 3 starts at 252 and wraps after 4 counts. The delay
// first runs down in the same step: with by 1 the period is 4 counts, with by 4 it is 7 cycles. A
// wrap during a pending delay does not restart it.
void count(Pokey& p, int k, int by) {
    Pokey::Channel& c = p.ch[k];
    c.counter = (c.counter + 1) & 0xFF;
    if (c.counter == 0 && c.borrow == 0) c.borrow = by;
}

void output_rule(Pokey& p, int k) {
    Pokey::Channel& c = p.ch[k];
    // Without bit 0x80, the output may change only while the current poly5 bit is 1; otherwise it
    // keeps its level.
    if ((c.audc & 0x80) || (p.poly5[p.p5] & 1)) {
        if (c.audc & 0x20)
            c.output ^= 1;
        else if (c.audc & 0x40)
            c.output = p.poly4[p.p4] & 1;
        else if (p.audctl & 0x80)
            c.output = p.poly9[p.p9] & 1;
        else
            c.output = p.poly17[size_t(p.p17)] & 1;
        p.changed = true;
    }
}

void underflow2(Pokey& p) {
    // When joined, the low channel is reloaded here together with the high one, not at its own
    // underflow.
    if (p.audctl & 0x10) {
        p.ch[0].borrow = 0;
        p.ch[0].counter = p.ch[0].audf ^ 0xFF;
    }
    p.ch[1].borrow = 0;
    p.ch[1].counter = p.ch[1].audf ^ 0xFF;
    output_rule(p, 1);
}

}  // namespace

void pokey_step(Pokey& p) {
    u8 audctl = p.audctl;
    // With both low skctl bits clear, the polynomials, dividers and counting stand still, but
    // delays already pending below still run out.
    if (running(p.skctl)) {
        if (++p.p4 == Pokey::POLY4_SIZE) p.p4 = 0;
        if (++p.p5 == Pokey::POLY5_SIZE) p.p5 = 0;
        if (++p.p9 == Pokey::POLY9_SIZE) p.p9 = 0;
        if (++p.p17 == Pokey::POLY17_SIZE) p.p17 = 0;
        bool tick64 = false, tick15 = false;
        if (++p.div64 >= 28) p.div64 = 0, tick64 = true;
        if (++p.div15 >= 114) p.div15 = 0, tick15 = true;
        bool base = (audctl & 0x01) ? tick15 : tick64;
        if (audctl & 0x40)
            count(p, 0, (audctl & 0x10) ? 7 : 4);
        else if (base)
            count(p, 0, 1);
        if (audctl & 0x20)
            count(p, 2, (audctl & 0x08) ? 7 : 4);
        else if (base)
            count(p, 2, 1);
        if (base) {
            if (!(audctl & 0x10)) count(p, 1, 1);
            if (!(audctl & 0x08)) count(p, 3, 1);
        }
        if (tick15 || (p.skctl & 0x04)) {
            if (p.pot_counter < Pokey::POT_SCAN_END) p.pot_counter++;
            for (int n = 0; n < 8; n++)
                if (p.pot[n] < p.pot_counter || p.pot_counter >= Pokey::POT_SCAN_END) p.allpot |= u8(1 << n);
        }
    }
    if (p.ch[2].borrow && --p.ch[2].borrow == 0) {
        // In a joined pair the low channel's underflow clocks the high one. This comes before
        // channel 3's own check, so a borrow it starts there ends in this same cycle.
        if (audctl & 0x08)
            count(p, 3, 1);
        else
            p.ch[2].counter = p.ch[2].audf ^ 0xFF;
        output_rule(p, 2);
        // Channel 2's underflow latches channel 0's output as the filter level; with filtering off
        // the level is held at 1.
        p.ch[0].filter = (audctl & 0x04) ? p.ch[0].output : 1;
        p.changed = true;
    }
    if (p.ch[3].borrow && --p.ch[3].borrow == 0) {
        if (audctl & 0x08) {
            p.ch[2].borrow = 0;
            p.ch[2].counter = p.ch[2].audf ^ 0xFF;
        }
        p.ch[3].counter = p.ch[3].audf ^ 0xFF;
        output_rule(p, 3);
        p.ch[1].filter = (audctl & 0x02) ? p.ch[1].output : 1;
        p.changed = true;
    }
    // Here channel 1's underflow also restarts channel 0 and cancels its pending borrow, so
    // channel 0 makes no output change of its own in this cycle.
    if ((p.skctl & 0x08) && p.ch[1].borrow == 1) {
        p.ch[0].borrow = 0;
        p.ch[0].counter = p.ch[0].audf ^ 0xFF;
        p.ch[1].borrow = 0;
        p.changed = true;
        underflow2(p);
    } else {
        if (p.ch[0].borrow && --p.ch[0].borrow == 0) {
            if (audctl & 0x10)
                count(p, 1, 1);
            else
                p.ch[0].counter = p.ch[0].audf ^ 0xFF;
            output_rule(p, 0);
        }
        if (p.ch[1].borrow && --p.ch[1].borrow == 0) underflow2(p);
    }
    if (p.changed) {
        u32 packed = 0;
        // A channel sounds while its output differs from its filter level, or at all times with
        // audc bit 0x10. Volumes take four bits each: volume 7 on channel 1 gives 0x70.
        for (int k = 0; k < 4; k++)
            if (p.ch[k].output != p.ch[k].filter || (p.ch[k].audc & 0x10))
                packed |= u32(p.ch[k].audc & 0xF) << (4 * k);
        p.packed = packed;
        p.changed = false;
    }
}

int tms_cycle(double ratio, double& acc) {
    int clocks = 0;
    // The fraction left over is kept in acc between calls: from 0, a ratio of 0.75 gives 0, 1, 1
    // and 1 clocks over four cycles.
    acc += ratio;
    while (acc >= 1.0) {
        acc -= 1.0;
        clocks++;
    }
    return clocks;
}

void sync(SoundChips& c, u64 target) {
    while (c.cycle < target) {
        pokey_step(c.pokeys[0]);
        pokey_step(c.pokeys[1]);
        c.cycle++;
        c.tms->step_cycle();
        c.phase++;
        if (c.output_enabled) {
            c.pokey_acc[0] += c.pokeys[0].output();
            c.pokey_acc[1] += c.pokeys[1].output();
        }
        if (c.phase == SoundChips::CYCLES_PER_SAMPLE) {
            c.phase = 0;
            c.ym->advance_to(2 * c.cycle);
            if (c.output_enabled) {
                c.mix_sample();
            } else {
                // With output off a sample is still generated and dropped, so the YM2151's engine
                // moves on just as it would with output on.
                ymfm::ym2151::output_data o;
                c.ym->engine.generate(&o);
            }
        }
    }
    c.ym->advance_to(2 * c.cycle);
    c.pokey_at[0] = c.pokey_at[1] = c.cycle;  // both stepped all the way
}

}  // namespace reference
