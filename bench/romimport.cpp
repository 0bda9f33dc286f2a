// Game sound reader: load_game_sounds on a 51-sound synthetic sound ROM (it trial-imports every
// listed sound), reported as sounds per second.
#include "tracker/romimport.h"

#include "support/sound_rom_builder.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int SOUNDS = 51;

// Sounds 0-50 on 34 chains of four FM tracks; each track plays a voice, counted loops of
// notes and an endless loop.
RomSet synthetic_rom() {
    testsupport::SoundRom r;
    r.durations({7680, 3840, 1920, 960, 480, 240, 120, 7680, 7680, 7680, 7680, 7680, 7680, 7680,
                 7680, 7680});
    for (int k = 0; k < 4; ++k) {
        testsupport::Track t(u16(0x8000 + 0x100 * k));
        t.voice(testsupport::SoundRom::voice_address(k)).tempo(0x40);
        t.repeat(4).note(u8(40 + k), 3).note(u8(43 + k), 4).note(u8(47 + k), 4).repeat_end();
        t.repeat(0).note(u8(36 + k), 2).rest(3).note(u8(38 + k), 3).repeat_end();
        r.place(t);
    }
    for (int chain = 0; chain < 34; ++chain)
        for (int k = 0; k < 4; ++k) {
            int index = 1 + 4 * chain + k;
            r.track(u8(index), 1, u8(8 + k), u16(0x8000 + 0x100 * k), k < 3 ? u8(index + 1) : 0);
        }
    for (int s = 0; s < SOUNDS; ++s) {
        r.sound(u8(s), u8(1 + 4 * (s % 34)));
        r.queued(u8(0x20 + s), 7, u8(s));
    }
    RomSet set;
    r.install(set);
    return set;
}

void BM_LoadGameSounds(benchmark::State& state) {
    RomSet const set = synthetic_rom();
    tracker::GameSounds sounds;
    std::string err;
    for (auto _ : state) {
        if (!tracker::load_game_sounds(set, sounds, err)) state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(sounds.songs.data());
    }
    state.counters["listed"] = double(sounds.songs.size());
    state.counters["sounds_per_s"] =
        benchmark::Counter(double(SOUNDS) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadGameSounds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
