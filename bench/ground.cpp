// The skater's per-frame ground physics (the wall test, the terrain test and the velocity) on a
// long synthetic run over slopes, launches, flights and landings: machine cycles charged and
// host time per frame.
#include "support/ground_world.h"

#include <benchmark/benchmark.h>

namespace {

namespace ram = logic::ram;

// One lap: a roll down a slope, a launch off a sharper bend, a flight and a landing, then back
// to flat ground at the starting speed.
void BM_GroundPhysics(benchmark::State& state) {
    testsupport::LogicHarness h;
    testsupport::GroundWorld w(h);
    w.record = false;
    auto ground = [&](u16 code) {
        for (u16 a : {u16(0x0302), u16(0x0304), u16(0x0306)}) w.write(a, 2, code);
    };
    w.write(ram::equipment + 1, 1, 1);
    w.write(ram::obj_height, 2, 0x0400);
    w.write(ram::obj_height + 2, 2, 0x0400);
    w.write(ram::terrain_codes, 1, 0xFE);
    s64 cycles = 0, frames = 0;
    for (auto _ : state) {
        w.write(ram::skater_air, 1, 1);
        w.write(ram::skater_state, 1, 0);
        w.write(ram::skater_speed, 2, 700);
        ground(0x00);
        for (int i = 0; i < 4; ++i) cycles += w.frame();
        ground(0x01);
        for (int i = 0; i < 25; ++i) cycles += w.frame();
        ground(0x02);
        cycles += w.frame();
        w.write(ram::obj_vz + 2, 2, 0x0060);
        for (int i = 0; i < 40; ++i) cycles += w.frame();
        frames += 70;
    }
    state.counters["cycles_per_frame"] = benchmark::Counter(double(cycles) / double(frames));
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate,
                                                  benchmark::Counter::kIs1000);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_GroundPhysics)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
