// Frames of the animation editor in a real window (SDL's dummy video driver, software renderer)
// on a project whose alignment check finds a place for nearly every pair of its tracks: 500 and
// 2,000 tracks of 2 cels (31,375 and 500,500 findings), the playhead on a frame where they all
// are; with the check window open on the project check's findings (1) or closed (0). An
// iteration is one pass of the editor's frame loop (argument "drawn" 1), or only the editor's
// own part of it: the ImGui frame built, without the software renderer's rasterising (0).
#include "animator/animator.h"

#include "support/animator_harness.h"
#include "support/wide_projects.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FrameOnFindings(benchmark::State& state) {
    animtest::AnimatorHarness h(1600, 960);
    if (!h.ok) {
        state.SkipWithError("no window");
        return;
    }
    std::string err;
    std::string const path = animtest::write_findings_project(h.dir.path(), int(state.range(0)), 2, err);
    if (path.empty() || !h.app.open_project(path)) {
        state.SkipWithError(("cannot open the project: " + err).c_str());
        return;
    }
    h.app.select_anim(0);
    h.app.set_tick(0, true);
    if (state.range(1)) {
        h.app.run_full_check();
        h.app.show_check = true;
    }
    h.frames(3);  // checked, textures made, layout settled
    for (auto _ : state) {
        if (state.range(2)) h.frames(1);
        else h.undrawn_frame();
    }
    state.counters["findings"] = double(h.app.anim_issues.size());
}
BENCHMARK(BM_FrameOnFindings)
    ->ArgNames({"tracks", "check_window", "drawn"})
    ->ArgsProduct({{500, 2000}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
