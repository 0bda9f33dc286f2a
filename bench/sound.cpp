// The sound program inside a whole machine, as a ratio to real time: the end-to-end run from
// reset (power-on tests, start-up phrase, a song, system commands from a scripted main-CPU
// program), and the steady state of a song playing while the main program polls.
#include "support/sound_rom_tables.h"
#include "support/sound_scenario.h"

#include <benchmark/benchmark.h>

namespace {

using testsupport::SoundScenario;
using testsupport::Step;
namespace code = testsupport::code;

constexpr double FRAMES_PER_SECOND = 60.1;
constexpr int FRAME = 166400;

std::vector<Step> script() {
    return {
        {Step::release},
        {Step::reply},
        {Step::queue, SoundScenario::SONG},
        {Step::wait, 0, {}, -1, 20 * FRAME},
        {Step::system, code::game_status},
        {Step::queue, SoundScenario::SPEAK},
        {Step::system, code::high_score, {0x01, 0x23, 0x45, 'A', 'B', 'C'}},
        {Step::wait, 0, {}, -1, 30 * FRAME},
        {Step::system, code::send_scores, {}, 221},
        {Step::system, code::send_stats, {}, 91},
    };
}

// The end-to-end run: a new machine from reset and 420 frames (seven seconds).
void BM_SoundFromReset(benchmark::State& state) {
    constexpr int FRAMES = 420;
    for (auto _ : state) {
        SoundScenario s;
        s.script = script();
        s.run_frames(FRAMES);
        benchmark::DoNotOptimize(s.replies.size());
    }
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES / FRAMES_PER_SECOND,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoundFromReset)->Unit(benchmark::kMillisecond);

// A second of a song and the music tick, after the start-up.
void BM_SoundSongSecond(benchmark::State& state) {
    SoundScenario s;
    s.script = {{Step::release}, {Step::reply}, {Step::queue, SoundScenario::SONG}};
    s.run_frames(150);
    for (auto _ : state) s.run_frames(60);
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 60 / FRAMES_PER_SECOND,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoundSongSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
