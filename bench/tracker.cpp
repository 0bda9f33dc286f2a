// Tracker player: rendering the demo song (reported as a multiple of real time), exporting
// ten minutes of it to a WAV file, its batch YM2151 register log, respace of the widest beat,
// and a pass of the interactive loop.
#include "tracker/player.h"
#include "tracker/tracker.h"

#include "support/files.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Renders 20 seconds of the demo song per iteration in blocks of 4096 frames.
void BM_RenderDemo(benchmark::State& state) {
    tracker::Song song = tracker::demo_song();
    std::vector<s16> block(2 * 4096);
    constexpr double SECONDS = 20.0;
    size_t const blocks = size_t(SECONDS * tracker::Player().sample_rate() / 4096);
    for (auto _ : state) {
        tracker::Player player;
        player.set_song(&song);
        player.play_song(0, 0);
        for (size_t i = 0; i < blocks; ++i) player.render(block.data(), 4096);
        benchmark::DoNotOptimize(block.data());
    }
    double audio_seconds = double(blocks) * 4096 / tracker::Player().sample_rate();
    // Audio seconds per wall-clock second: the multiple of real time.
    state.counters["x_realtime"] =
        benchmark::Counter(audio_seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten minutes of the demo song: its last row jumps back to the start, so that the song never
// passes the end of its order list and the export runs to its limit.
void BM_ExportTenMinutes(benchmark::State& state) {
    tracker::Song song = tracker::demo_song();
    tracker::Pattern& last = song.patterns[3];
    last.at(last.rows - 1, 1).effect[0] = 'B';
    last.at(last.rows - 1, 1).effect_value[0] = 0;
    testsupport::TempDir dir;
    std::string path = dir.file("ten.wav");
    for (auto _ : state) {
        std::string err;
        bool ok = tracker::export_wav(song, path, 600.0, err);
        if (!ok) state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(ok);
    }
    state.counters["x_realtime"] =
        benchmark::Counter(600.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The batch register log: 60 seconds of the demo song written as text lines.
void BM_YmLogDemo(benchmark::State& state) {
    testsupport::TempDir dir;
    std::string song = dir.file("demo.kyxsong"), log = dir.file("demo.log"), err;
    if (!tracker::demo_song().save(song, err)) state.SkipWithError(err.c_str());
    std::vector<std::string> args{"trackerkyx", "--ym-log", song, log, "--seconds", "60"};
    std::vector<char const*> argv;
    for (auto const& a : args) argv.push_back(a.c_str());
    trackerkyx::Options options = trackerkyx::parse_options(int(argv.size()), argv.data());
    for (auto _ : state) {
        int code = trackerkyx::run_batch(trackerkyx::Mode::YM_LOG, options, stdout, stderr);
        if (code != 0) state.SkipWithError("ym log failed");
    }
    state.counters["x_realtime"] =
        benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_YmLogDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

// Respace of a song whose beat spans 65535 x 65535 units (the largest a song file holds) on one
// row per beat: the grid search takes its candidates from the beat's quotients.
void BM_RespaceWidestBeat(benchmark::State& state) {
    tracker::Song song;
    song.speed = tracker::MAX_ROW_LENGTH;
    song.highlight_beat = tracker::MAX_HIGHLIGHT;
    for (auto _ : state) {
        tracker::Song s = song;
        std::string message;
        benchmark::DoNotOptimize(tracker::respace(s, 1, message));
    }
}
BENCHMARK(BM_RespaceWidestBeat)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pass of the interactive loop with the demo song playing (events, audio, the whole
// interface drawn and presented), on the dummy video and audio drivers; with an argument, the
// order list is made that long (the order list draws only the lines in view).
void BM_LoopPass(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testsupport::TempDir home;
    setenv("HOME", home.path().c_str(), 1);
    std::vector<std::string> args{"trackerkyx", "--demo", "--play"};
    std::vector<char const*> argv;
    for (auto const& a : args) argv.push_back(a.c_str());
    trackerkyx::Interactive run(trackerkyx::parse_options(int(argv.size()), argv.data()));
    if (!run.start()) {
        state.SkipWithError("no window");
        return;
    }
    if (state.range(0) > 0) {
        std::vector<s32>& order = run.app()->song.order;
        size_t const demo = order.size();
        for (size_t i = demo; i < size_t(state.range(0)); ++i) order.push_back(order[i % demo]);
    }
    for (auto _ : state)
        if (!run.pass()) state.SkipWithError("the loop ended");
    state.counters["passes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    run.shutdown();
}
BENCHMARK(BM_LoopPass)->Arg(0)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
