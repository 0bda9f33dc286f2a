// Animation editor: one whole self-test run, without and with a (synthetic) ROM folder.
#include "animator/animator.h"

#include "support/files.h"
#include "support/sprite_world.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void run(benchmark::State& state, std::string const& roms) {
    // Opened once before the timed loop, so what the self-test prints neither mixes with the
    // benchmark's results nor adds an open and close to each pass.
    std::FILE* out = std::fopen("/dev/null", "w");
    for (auto _ : state)
        if (anim::run_selftest(roms, out) != 0) state.SkipWithError("the self-test failed");
    std::fclose(out);
}

void BM_Selftest(benchmark::State& state) { run(state, ""); }
BENCHMARK(BM_Selftest)->Unit(benchmark::kMillisecond);

void BM_SelftestWithRoms(benchmark::State& state) {
    testsupport::TempDir roms;
    testsupport::SpriteWorld world;
    world.add_full_sample();
    std::string err;
    // The folder is written here, ahead of the loop in run, so its cost stays out of the
    // measurement.
    if (!world.write_folder(roms.path(), err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    run(state, roms.path());
}
BENCHMARK(BM_SelftestWithRoms)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
