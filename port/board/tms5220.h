// The board's speech synthesizer: a 16-byte FIFO fed in speak-external mode, the command
// register, the READY handshake, the LPC-10 frame parser, parameter interpolation, voiced and
// unvoiced excitation and the 10-stage lattice filter; one 16-bit sample every 80 chip clocks.
// No speech ROM is attached.
//
// Commands (c & 0x70):
//   0x00, 0x20  frame-rate code = c & 0x0F      0x50  speak (from the absent speech ROM)
//   0x10        read byte                       0x60  speak external (frames from the FIFO)
//   0x30        read and branch                 0x70  reset
//   0x40        load address
//
// Frame (speak external; FIFO bytes consumed from bit 0 up, fields most significant bit first):
//   [rate:2 when rate-code bit 2] energy:4 (0 silent, 15 stop) repeat:1 pitch:6 (0 unvoiced)
//   unless repeat: K1:5 K2:5 K3:4 K4:4, and when voiced K5:4 K6:4 K7:4 K8:3 K9:3 K10:3
#pragma once

#include "board/types.h"

#include <memory>

// The chip-clock accumulator of Tms5220::advance: each sound-CPU cycle adds `ratio` (chip clock
// / sound-CPU clock) to `acc` and, for each whole 1 it holds, takes 1 off and gives a chip clock.
// Runs at most `cycles` cycles, stopping after the cycle that brings the chip clocks given to
// `max_clocks` or more; returns the cycles run, with the chip clocks given in `clocks`.
int tms_chip_clocks(double ratio, double& acc, int cycles, int max_clocks, int& clocks);

// What one run of Tms5220::advance made: each change of the output sample, with the count of
// the run's cycles from which it holds. A change comes with a sample (one every 80 chip clocks)
// or with a reset command taking effect, so a run of c chip clocks makes at most c / 80 + 2.
struct TmsSamples {
    static constexpr int CAPACITY = 64;
    int count = 0;
    int at[CAPACITY];
    s16 value[CAPACITY];
};

class Tms5220 {
public:
    static constexpr double SOUND_CPU_HZ = 1789772.625;
    static constexpr double DEFAULT_CLOCK_HZ = 625000.0;

    struct Impl;

    double clock = DEFAULT_CLOCK_HZ;  // chip clock, Hz
    u8 data = 0;                      // data byte last latched
    int wsq_level = 1;                // write-strobe input, active low
    std::unique_ptr<Impl> impl;

    Tms5220();
    ~Tms5220();
    Tms5220(Tms5220 const&) = delete;
    Tms5220& operator=(Tms5220 const&) = delete;

    // The chip to its reset state; keeps the clock and the latched byte.
    void reset();
    // Latches a data byte; it is taken on the next falling edge of the write strobe.
    void data_w(u8 value);
    // Write-strobe input, active low: a falling edge drops READY and takes the byte 16 clocks later.
    void wsq_w(int level);
    // True while the chip cannot take a byte (READY low). READY drops only at a strobe.
    bool readyq() const;
    // Runs the chip for `cycles` sound-CPU cycles, noting the changes of its sample in `made`.
    void advance(int cycles, TmsSamples* made = nullptr);
    // One sound-CPU cycle the plain way: the clock accumulator, then each chip clock it gives
    // (what advance's shortcuts are checked against).
    void step_cycle();
    // True while the chip gives its idle sample (-1) and will until the next data, strobe or
    // reset: no speech, no byte or command waiting, no READY countdown.
    bool silent() const;
    // True while speech runs (speaking enabled or talk as of the last frame boundary).
    bool talk_status() const;
    // The last output sample.
    s16 last_sample() const;
    // True when both chips hold the same state, field for field.
    bool same_state(Tms5220 const& other) const;
};
