// One POKEY sound and pot-input chip, clocked at the sound-CPU rate (1,789,772.625 Hz).
//
// Registers (reg taken modulo 16):
//   write                                   read
//   0,2,4,6 AUDF1-4  divider of channel n   0-7 POTn    pot value, or the scan counter until
//   1,3,5,7 AUDC1-4  vvvv volume                        the pot's ALLPOT bit is set
//                    ---x volume only       8   ALLPOT  the DIP byte passed in (while not in
//                    --x- pure tone                     reset), else ALLPOT as held
//                    -x-- 4-bit poly        9   9
//                    x--- no 5-bit gating   10  RANDOM  poly9 bits 0-7, or poly17 bits 8-15
//   8  AUDCTL  -------x 15 kHz base clock   11,12 0xFF
//              ------x- high-pass ch2 by 4  13  0
//              -----x-- high-pass ch1 by 3  14  IRQST, inverted
//              ----x--- join 3+4            15  SKSTAT, inverted
//              ---x---- join 1+2
//              --x----- ch3 at full clock
//              -x------ ch1 at full clock
//              x------- 9-bit poly (else 17-bit)
//   9  STIMER  restart all four dividers
//   10 SKRES   SKSTAT &= 0x1F
//   11 POTGO   restart the pot scan
//   14 IRQEN   interrupt enable (no interrupt line leaves the chip here)
//   15 SKCTL   ------xx both 0 = held in reset; -----x-- fast pot scan; ----x--- two-tone
// Serial I/O and keyboard scanning are not modelled.
#pragma once

#include "board/types.h"

#include <vector>

class Pokey {
public:
    struct Channel {
        u8 audf = 0;
        u8 audc = 0xB0;
        int borrow = 0;   // clocks left before the divider's underflow takes effect; 0 none
        int counter = 0;  // divider counter, counts up, 0-255
        u8 output = 0;    // channel flip-flop
        u8 filter = 0;    // high-pass sample the output is compared with
    };

    static constexpr int POLY4_SIZE = 15;
    static constexpr int POLY5_SIZE = 31;
    static constexpr int POLY9_SIZE = 511;
    static constexpr int POLY17_SIZE = 131071;
    static constexpr int POT_SCAN_END = 228;

    Channel ch[4];
    u32 poly4[POLY4_SIZE];
    u32 poly5[POLY5_SIZE];
    u32 poly9[POLY9_SIZE];
    std::vector<u32> poly17;
    int p4 = 0, p5 = 0, p9 = 0, p17 = 0;
    int div64 = 0;   // 64 kHz prescaler, 0-27
    int div15 = 0;   // 15 kHz prescaler, 0-113
    u8 audctl = 0, skctl = 0, skstat = 0, irqst = 0x08, irqen = 0, allpot = 0;
    u8 pot[8];
    u8 pot_counter = 0;
    u32 packed = 0;       // channel k's level in bits 4k to 4k+3
    bool changed = true;  // the packed output must be recomputed

    // Builds the polynomial tables, then resets.
    Pokey();
    // Registers, channels, prescalers and table positions to their reset values.
    void reset();
    // Runs one clock.
    void step();
    // Runs `clocks` clocks; returns the sum of output() after each.
    int run(int clocks);
    // Every volume is 0: output() is 0 after every clock until a register write.
    bool silent() const { return ((ch[0].audc | ch[1].audc | ch[2].audc | ch[3].audc) & 0xF) == 0; }
    // Sum of the four channel levels of the packed output (0-60).
    int output() const { return int((packed & 0xF) + ((packed >> 4) & 0xF) + ((packed >> 8) & 0xF) + ((packed >> 12) & 0xF)); }
    // The effect of a POTGO write: ALLPOT 0, scan counter 0, every POT 228.
    void potgo();
    // Register read; `pot_input` is the byte wired to the pot inputs (the DIP switches).
    u8 read(int reg, u8 pot_input);
    // Register write.
    void write(int reg, u8 value);

private:
    static constexpr int CYCLE_MAX = 64;
    // While every channel counts from the full clock (or from its partner) with the volumes at
    // 0, the counters and borrows go round a short cycle that depends on the registers alone:
    // learnt by stepping, then crossed in bulk. Any register write forgets it.
    u64 cyc[CYCLE_MAX];
    u8 cyc_fired[CYCLE_MAX];  // channels whose output rule ran on the clock that reached it
    int cyc_len = 0;
    u64 hist[CYCLE_MAX];
    u8 hist_fired[CYCLE_MAX];
    int hist_n = 0;
    bool cyc_failed = false;
    u8 fired = 0;
    u64 poly17_bits[(POLY17_SIZE + 63) / 64] = {};  // bit 0 of each poly17 entry, packed

    u8 poly17_bit(int i) const { return u8(poly17_bits[i / 64] >> (i % 64) & 1); }

    bool cycle_ok() const;
    u64 shape() const;
    void forget_cycle();
    void cycle_step();
    int cycle_skip(int clocks);
    int quiet_clocks() const;
    void skip(int clocks);
    void count(int k, int by);
    void output_rule(int k);
    void underflow2();
};
