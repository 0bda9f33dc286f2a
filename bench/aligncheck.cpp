// The alignment check after one edit of a long animation (a body and a helmet track of N cels
// each), as the editor runs it after every change: the whole check, and the kept check that
// redoes only what the edit touched. Edits: a cel moved by a pixel in the middle, a cel's
// duration changed in the middle, a cel appended at the end.
#include "animator/animexport.h"

#include <benchmark/benchmark.h>

namespace {

// Eight body pictures and eight helmets, 32 x 40 with the pivot at the bottom centre.
anim::ImageInfo info(int id) {
    anim::ImageInfo i;
    if (id < 1 || id > 16) return i;
    i.ok = true;
    i.hash = 0x9E3779B97F4A7C15ull * u64(id);
    i.w = 32;
    i.h = 40;
    i.pivot_x = 16;
    i.pivot_y = 40;
    i.bounds = anim::Rect{id % 5, 4, 24, 32};
    return i;
}

// The body cycles through its pictures; the helmet follows it, a pixel off now and then.
anim::Project ride(int cels) {
    anim::Animation a = anim::make_animation("ride", "");
    a.tracks = {{"body", false, false}, {"helmet", false, false}};
    a.cels.assign(1, std::vector<std::vector<anim::Cel>>(2));
    for (int f = 0; f < cels; ++f)
        for (int t = 0; t < 2; ++t) {
            anim::Cel c = anim::make_cel(1 + t * 8 + f % 8, 4, t == 1 && f % 97 == 0 ? 1 : 0, t * -12);
            a.cels[0][size_t(t)].push_back(c);
        }
    anim::Project p;
    p.animations = {a};
    return p;
}

enum Edit { NUDGE, DURATION, APPEND };

// Makes edit `kind` (number `n` of the run) on the helmet track.
void edit(anim::Project& p, Edit kind, int n) {
    std::vector<anim::Cel>& helmet = p.animations[0].cels[0][1];
    size_t const mid = helmet.size() / 2;
    if (kind == NUDGE) helmet[mid].x += n % 2 ? 1 : -1;
    if (kind == DURATION) helmet[mid].ticks = n % 2 ? 5 : 4;
    if (kind == APPEND) helmet.push_back(anim::make_cel(9 + n % 8, 4));
}

void run(benchmark::State& state, Edit kind, bool kept) {
    anim::Project p = ride(int(state.range(0)));
    anim::AlignmentCheck check;
    check.update(p, 0, info);
    size_t found = 0;
    int n = 0;
    for (auto _ : state) {
        edit(p, kind, ++n);
        found = kept ? check.update(p, 0, info).size() : anim::check_alignment(p, 0, info).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["issues"] = double(found);
}

void BM_WholeCheckAfterNudge(benchmark::State& s) { run(s, NUDGE, false); }
void BM_WholeCheckAfterDuration(benchmark::State& s) { run(s, DURATION, false); }
void BM_WholeCheckAfterAppend(benchmark::State& s) { run(s, APPEND, false); }
void BM_KeptCheckAfterNudge(benchmark::State& s) { run(s, NUDGE, true); }
void BM_KeptCheckAfterDuration(benchmark::State& s) { run(s, DURATION, true); }
void BM_KeptCheckAfterAppend(benchmark::State& s) { run(s, APPEND, true); }

BENCHMARK(BM_WholeCheckAfterNudge)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeCheckAfterDuration)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeCheckAfterAppend)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptCheckAfterNudge)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeptCheckAfterDuration)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeptCheckAfterAppend)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
