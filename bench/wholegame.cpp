// The whole machine headless on GameWorld (the real main and sound programs, video and the sound
// chips) as a multiple of real time in attract mode, in its demo, in play and over a whole game,
// the palette capture's time for all levels, and the time the world takes to build.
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

// Frames first..last of a run from power-on. With a game (start_until > 0) two coins go in the
// left slot and the start button is held from frame 951 to start_until.
void run_frames(NativeMachine& machine, int first, int last, int start_until = 0) {
    for (int f = first; f <= last; ++f) {
        if (start_until > 0) {
            machine.board.inputs.coin1 = (f > 700 && f <= 712) || (f > 730 && f <= 742);
            machine.board.inputs.button1 = f > 950 && f <= start_until;
        }
        machine.run_frame();
    }
}

// Building the world: every table, tile, sprite and sound table of GameWorld and its sums.
void BM_GameWorldBuild(benchmark::State& state) {
    for (auto _ : state) {
        testsupport::GameWorld world;
        benchmark::DoNotOptimize(world.rom.main_rom.data());
    }
}
BENCHMARK(BM_GameWorldBuild)->Unit(benchmark::kMillisecond);

// Attract mode from power-on through four cycles: every picture, score and demo screen.
void BM_WholeGameAttract(benchmark::State& state) {
    testsupport::GameWorld world;
    NativeMachine machine(world.rom);
    constexpr int FRAMES = 3400;
    for (auto _ : state) {
        machine.reset();
        run_frames(machine, 1, FRAMES);
    }
    report(state, FRAMES);
}
BENCHMARK(BM_WholeGameAttract)->Unit(benchmark::kMillisecond)->Iterations(1);

// The second demo alone: the gameplay interrupt set running the town with its objects (the
// skater's physics are skipped in attract mode).
void BM_WholeGameDemo(benchmark::State& state) {
    testsupport::GameWorld world;
    NativeMachine machine(world.rom);
    constexpr int START = 1600, FRAMES = 360;
    for (auto _ : state) {
        state.PauseTiming();
        machine.reset();
        run_frames(machine, 1, START);
        state.ResumeTiming();
        run_frames(machine, START + 1, START + FRAMES);
    }
    report(state, FRAMES);
}
BENCHMARK(BM_WholeGameDemo)->Unit(benchmark::kMillisecond)->Iterations(2);

// A one-player game: two coins, the start, then town play from frame 1200 on.
void BM_WholeGamePlay(benchmark::State& state) {
    testsupport::GameWorld world;
    NativeMachine machine(world.rom);
    constexpr int START = 1200, FRAMES = 600;
    for (auto _ : state) {
        state.PauseTiming();
        machine.reset();
        run_frames(machine, 1, START, 960);
        state.ResumeTiming();
        run_frames(machine, START + 1, START + FRAMES, 960);
        state.counters["game_state"] = machine.board.main_ram[0x018F];
    }
    report(state, FRAMES);
}
BENCHMARK(BM_WholeGamePlay)->Unit(benchmark::kMillisecond)->Iterations(2);

// A whole one-player game and the attract mode around it, as the soak plays it every 100
// seconds: two coins, the start held, town play to the time-out, the chaser, the offer run
// out, the game over and attract mode again.
void BM_WholeGameCycle(benchmark::State& state) {
    testsupport::GameWorld world;
    NativeMachine machine(world.rom);
    constexpr int FRAMES = 6000;
    for (auto _ : state) {
        machine.reset();
        run_frames(machine, 1, FRAMES, 1250);
        state.counters["game_state"] = machine.board.main_ram[0x018F];
    }
    report(state, FRAMES);
}
BENCHMARK(BM_WholeGameCycle)->Unit(benchmark::kMillisecond)->Iterations(1);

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
