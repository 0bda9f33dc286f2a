// Sound chips: one second of audio from both POKEYs, the YM2151 and the speech chip, reported
// as a multiple of real time.
#include "board/soundchips.h"

#include <benchmark/benchmark.h>

namespace {

constexpr u64 ONE_SECOND = 1789773;  // sound-CPU cycles

void ym(SoundChips& c, u8 reg, u8 value) {
    c.ym_write(0, reg);
    c.ym_write(1, value);
}

// Every chip busy: tones and noise on the POKEYs, eight sounding YM2151 channels, and the
// speech chip in speak-external mode with a full FIFO.
void start_everything(SoundChips& c) {
    c.reset();
    for (int chip = 0; chip < 2; chip++) {
        c.pokey_write(chip, 15, 3);
        for (int k = 0; k < 4; k++) {
            c.pokey_write(chip, 2 * k, u8(40 + 30 * k + chip));
            c.pokey_write(chip, 2 * k + 1, k & 1 ? 0x08 : 0xA6);
        }
    }
    for (u8 ch = 0; ch < 8; ch++) {
        ym(c, u8(0x20 + ch), 0xC0 | ch);
        ym(c, u8(0x28 + ch), u8(0x30 + 4 * ch));
        for (u8 op = 0; op < 32; op += 8) {
            ym(c, u8(0x40 + op + ch), 0x01);
            ym(c, u8(0x60 + op + ch), 0x10);
            ym(c, u8(0x80 + op + ch), 0x1F);
        }
        ym(c, 0x08, u8(0x78 | ch));
    }
    c.tms_data_w(0x60);
    c.tms_wsq_w(0);
    c.sync(c.cycle + 100);
    c.tms_wsq_w(1);
    for (int i = 0; i < 16; i++) {
        c.tms_data_w(u8(0x5A + i));
        c.tms_wsq_w(0);
        c.sync(c.cycle + 100);
        c.tms_wsq_w(1);
    }
}

void BM_OneSecondOfAudio(benchmark::State& state) {
    SoundChips c;
    start_everything(c);
    std::vector<s16> buf(2 * 60000);
    for (auto _ : state) {
        c.sync(c.cycle + ONE_SECOND);
        benchmark::DoNotOptimize(c.take_samples(buf.data(), 60000));
    }
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneSecondOfAudio)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
