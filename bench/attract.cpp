// The machine in attract mode as a ratio to real time: the main program from power-on into its
// main loop and the screens interrupt set (later-issue routines standing in), the synthetic
// sound program, video and the sound chips.
#include "support/attract_world.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double FRAMES_PER_SECOND = 60.1;

// Five seconds of attract mode after the start-up.
void BM_AttractMode(benchmark::State& state) {
    testsupport::AttractWorld w;
    w.run_frames(120);
    constexpr int FRAMES = 300;
    for (auto _ : state) w.run_frames(FRAMES);
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES / FRAMES_PER_SECOND,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AttractMode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
