// Animation editor: recording a whole-project undo step on a project of two million cels.
#include "animator/animator.h"

#include <benchmark/benchmark.h>

namespace {

// 1,000 animations of 8 directions, 2 tracks and 125 cels per list.
anim::Project two_million_cels() {
    anim::Project p;
    anim::Image im;
    im.id = 1;
    im.name = "frame";
    p.images.push_back(im);
    for (int a = 0; a < 1000; ++a) {
        anim::Animation an = anim::make_animation("walk " + std::to_string(a), "skater");
        an.tracks.push_back(an.tracks.front());
        an.tracks.back().name = "helmet";
        anim::normalise(an);
        anim::set_direction_count(an, 8, true);
        for (auto& dir : an.cels)
            for (auto& list : dir)
                for (int c = 0; c < 125; ++c) {
                    anim::Cel cel;
                    cel.image = 1;
                    cel.x = c;
                    list.push_back(cel);
                }
        p.animations.push_back(std::move(an));
    }
    return p;
}

void BM_EditDoc(benchmark::State& state) {
    anim::App app;
    app.project = two_million_cels();
    for (auto _ : state) {
        app.edit_doc("Edit", 0);
        state.PauseTiming();
        app.undo.clear();  // the snapshot's release is not part of the step
        state.ResumeTiming();
    }
    state.counters["cels"] = 2000000;
}
BENCHMARK(BM_EditDoc)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
