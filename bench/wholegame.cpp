// The whole machine headless on GameWorld (the real main and sound programs, video and the sound
// chips) as a multiple of real time, and the palette capture's time for all levels.
#include "support/game_world.h"

#include "editor/editor.h"
#include "runtime/nativemachine.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double FRAMES_PER_SECOND = 60.0;

void report(benchmark::State& state, double frames_per_iteration) {
    state.counters["x_real_time"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * frames_per_iteration / FRAMES_PER_SECOND, benchmark::Counter::kIsRate);
}

// Power-on through the first attract cycle's picture screen: 330 frames from a reset.
void BM_WholeGameAttract(benchmark::State& state) {
    testsupport::GameWorld world;
    NativeMachine machine(world.rom);
    constexpr int FRAMES = 330;
    for (auto _ : state) {
        machine.reset();
        for (int f = 0; f < FRAMES; ++f) machine.run_frame();
    }
    report(state, FRAMES);
}
BENCHMARK(BM_WholeGameAttract)->Unit(benchmark::kMillisecond);

// The palette capture on the world until it ends (all levels it reaches, or its frame limit).
void BM_PaletteCapture(benchmark::State& state) {
    testsupport::GameWorld world;
    int frames = 0;
    for (auto _ : state) {
        PaletteCapture capture;
        capture.start(world.rom);
        while (!capture.done) capture.step();
        frames = capture.frames;
        state.counters["levels"] = static_cast<double>(capture.palettes.size());
    }
    state.counters["frames"] = frames;
    report(state, frames);
}
BENCHMARK(BM_PaletteCapture)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
