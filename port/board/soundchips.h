// The sound board's chip set: two POKEYs, the YM2151 and the TMS5220, clocked together from
// the sound CPU's clock and mixed into 16-bit stereo at the sound clock / 32 (55,930.39 Hz).
//
// Sound-CPU I/O that reaches the chips (the board decodes it):
//   0x1800-0x180F POKEY 0      0x1870 speech data      0x187A mixer  -------x YM low bits
//   0x1830-0x183F POKEY 1      0x1872 strobe released                ------x- YM high bit
//   0x1850-0x1851 YM2151       0x1873 strobe asserted                -----x-- YM range off
//   0x1840 bit 2  speech busy  0x187C -x----- speech clock 5/3        ---xx--- POKEY gain
//                              0x187E -------x chip reset            xxx----- speech as YM
//
// Mix: left = POKEY 0 + YM2151 left + speech, right = POKEY 1 + YM2151 right + speech.
#pragma once

#include "board/pokey.h"
#include "board/tms5220.h"
#include "board/types.h"

#include <ymfm_opm.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// ymfm host of the YM2151: timers and busy flag kept in the chip's own clocks (two per
// sound-CPU cycle); the interrupt output is connected to nothing.
class Ym2151Host : public ymfm::ymfm_interface {
public:
    static constexpr u64 STOPPED = ~u64(0);

    ymfm::ym2151 engine;
    u64 now = 0;                           // YM2151 clocks
    u64 timer_end[2] = {STOPPED, STOPPED};  // expiry of timers A and B
    u64 busy_end = 0;

    // The engine constructed and reset, both timers stopped.
    Ym2151Host();
    void ymfm_set_timer(uint32_t timer, int32_t duration) override;
    void ymfm_set_busy_end(uint32_t clocks) override;
    bool ymfm_is_busy() override;
    // Fires, in time order, every timer due by `t` (timer A first on a tie), then sets now = t.
    void advance_to(u64 t);
};

class SoundChips {
public:
    static constexpr double SOUND_CPU_HZ = 1789772.625;
    static constexpr double SAMPLE_HZ = SOUND_CPU_HZ / 32;  // 55,930.39453125
    static constexpr int CYCLES_PER_SAMPLE = 32;
    static constexpr size_t QUEUE_LIMIT = 96000;  // int16 values; later samples are dropped
    static constexpr double YM_GAIN_0 = 0.20675864827034593;     // gains of mixer value 0
    static constexpr double POKEY_GAIN_0 = 0.23059768064228367;
    static constexpr double SPEECH_GAIN_0 = 0.20675864827034593;

    std::function<u64()> clock;  // current sound-CPU cycle; empty: only sync moves time
    bool output_enabled = true;  // false: the chips run, nothing is mixed or queued
    float ym_mute = 1.0f;
    float pokey_mute = 1.0f;
    float speech_mute = 1.0f;
    double levels[4] = {};       // sums of squared levels: YM2151, POKEY 0, POKEY 1, speech
    u64 level_samples = 0;       // samples summed into levels
    u32 write_counts[4] = {};    // register writes: YM2151, POKEY 0, POKEY 1, speech data
    Pokey pokeys[2];
    std::unique_ptr<Ym2151Host> ym;
    std::unique_ptr<Tms5220> tms;
    u64 cycle = 0;               // sound-CPU cycles the chips have run
    int phase = 0;               // cycles since the last sample, 0-31
    int pokey_acc[2] = {};       // per-sample sums of each POKEY's channel levels
    double ym_gain = 1.0;
    double pokey_gain = 1.0;
    double speech_gain = 1.0;
    u8 sndrst = 0;               // bit last written to the chip reset register
    u64 due = 0;                 // cycle the chips owe a run to (defer): they run there first
    u64 pokey_at[2] = {};        // cycle each POKEY has run to: behind `cycle` only while silent
    std::vector<s16> out;        // queued stereo samples, left then right

    SoundChips();
    ~SoundChips();
    SoundChips(SoundChips const&) = delete;
    SoundChips& operator=(SoundChips const&) = delete;

    // Resets the POKEYs, the YM2151 and the TMS5220 and sets the gains of mixer value 0;
    // keeps the chip time, the queue, sndrst, mutes and meters.
    void reset();
    // Runs the chips up to sound-CPU cycle `target` (or the deferred cycle, when later); a
    // target not ahead only fires due timers.
    void sync(u64 target);
    // Owes a run up to `target` without doing it yet: the next access, register write, reset,
    // rebase, sample take or sync runs it first. Running later in one go gives the same.
    void defer(u64 target) { due = std::max(due, target); }
    // Moves the chip time to `new_cycle` without running anything: pending YM2151 timers and
    // the busy flag keep their remaining time. For a machine whose cycle count restarts.
    void rebase(u64 new_cycle);
    // Moves up to `frames` stereo frames from the queue to `out` (after a deferred run);
    // returns the number moved.
    size_t take_samples(s16* out, size_t frames);
    // Stereo frames waiting in the queue (a deferred run not counted).
    size_t queued_frames() const { return out.size() / 2; }
    // POKEY `chip` at the chips' time (a silent one is left behind until it is looked at).
    Pokey const& pokey(int chip);

    // Chip accesses; each first catches the chips up to clock() when a clock is set.
    u8 pokey_read(int chip, int reg, u8 pot);
    void pokey_write(int chip, int reg, u8 value);
    u8 ym_read(int port);
    void ym_write(int port, u8 value);  // port 0 address, port 1 data
    void tms_data_w(u8 value);
    void tms_wsq_w(int level);
    bool tms_readyq();  // true while the speech chip cannot take a byte

    // Registers that act at once, without catching up.
    void mixer_w(u8 value);   // the three gains
    void switch_w(u8 value);  // bit 5: speech clock 833,333 Hz, else 625,000 Hz
    void sndrst_w(u8 value);  // bit 0 edge: 0 resets the YM2151, 1 the TMS5220 and the gains

    // The sample step of sync: one stereo sample from the chips as they stand and the POKEY
    // sums, queued and metered; the sums restart.
    void mix_sample();

private:
    // mix_sample with the speech chip's sample given.
    void mix(s16 speech);
    // Runs POKEY k up to the chips' time.
    void settle_pokey(int k);
    void settle() {
        if (due > cycle) sync(due);
    }
    void catch_up();
};
