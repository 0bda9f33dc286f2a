// Frames of the animation editor in a real window (SDL's dummy video driver, software renderer)
// on a project whose alignment check finds a place for nearly every pair of its tracks: 500 and
// 2,000 tracks of 2 cels (31,375 and 500,500 findings), the playhead on a frame where they all
// are; with the check window open on the project check's findings (1) or closed (0). An
// iteration is one pass of the editor's frame loop (argument "drawn" 1), or only the editor's
// own part of it: the ImGui frame built, without the software renderer's rasterising (0).
// Then the frames of an edit on such a project (a cel moved and back, the selected animation's
// check made again), and those of the project check of 8 and 16 such animations of 2,000 tracks
// (3,996,000 and 7,992,000 findings) while it runs a step a frame: the longest of them, and how
// many it takes.
#include "animator/animator.h"

#include "support/animator_harness.h"
#include "support/wide_projects.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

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
        while (h.app.full_check_running()) h.undrawn_frame();
    }
    h.frames(3);  // checked, textures made, layout settled
    for (auto _ : state) {
        if (state.range(2)) h.frames(1);
        else h.undrawn_frame();
    }
    state.counters["findings"] = double(h.app.anim_issue_count);
}
BENCHMARK(BM_FrameOnFindings)
    ->ArgNames({"tracks", "check_window", "drawn"})
    ->ArgsProduct({{500, 2000}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// The editor's own part of a frame (undrawn) that shows an edit: cel 0 of the last track moved
// a pixel right, and back at the next iteration.
// Opens the project of findings of shape `state.range(0)` (wide_projects.h) with its first
// animation selected; null when it cannot.
animtest::FindingsShape const* open_findings(animtest::AnimatorHarness& h, benchmark::State& state) {
    animtest::FindingsShape const& shape = animtest::FINDINGS_SHAPES[size_t(state.range(0))];
    state.SetLabel(shape.name);
    std::string err;
    std::string const path = animtest::write_findings_project(h.dir.path(), shape, err);
    if (!h.ok || path.empty() || !h.app.open_project(path)) {
        state.SkipWithError(("cannot open the project: " + err).c_str());
        return nullptr;
    }
    h.app.select_anim(0);
    return &shape;
}

void BM_EditOnFindings(benchmark::State& state) {
    animtest::AnimatorHarness h(1600, 960);
    animtest::FindingsShape const* shape = open_findings(h, state);
    if (!shape) return;
    h.app.sel_track = shape->tracks - 1;
    h.app.set_tick(0, true);
    h.frames(3);
    int n = 0;
    for (auto _ : state) {
        h.app.merge_open = false;
        h.app.nudge(++n % 2 ? 1 : -1, 0);
        h.undrawn_frame();
    }
    state.counters["findings"] = double(h.app.anim_issue_count);
    state.counters["keeps_places"] = h.app.align_check.keeps_places();
}
BENCHMARK(BM_EditOnFindings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The project check of a project of several animations of findings, from "Check alignment of
// all animations" to its end, a step in each frame (undrawn): an iteration is the whole check.
void BM_ProjectCheckFrames(benchmark::State& state) {
    animtest::AnimatorHarness h(1600, 960);
    if (!open_findings(h, state)) return;
    h.app.show_check = true;
    h.frames(3);
    for (int i = 0; i < 3; ++i) h.undrawn_frame();  // the frames before are undrawn ones too
    double longest = 0;
    int frames = 0;
    for (auto _ : state) {
        using clock = std::chrono::steady_clock;
        auto t0 = clock::now();
        h.app.run_full_check();  // as the menu item does, within a frame
        frames = 0;
        for (bool first = true; first || h.app.full_check_running(); first = false) {
            if (!first) t0 = clock::now();
            h.undrawn_frame();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(clock::now() - t0).count());
            ++frames;
        }
    }
    state.counters["frames"] = frames;
    state.counters["longest_frame_ms"] = longest;
    state.counters["findings"] = double(h.app.check_run.findings().count());
}
BENCHMARK(BM_ProjectCheckFrames)->Arg(3)->Arg(4)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
