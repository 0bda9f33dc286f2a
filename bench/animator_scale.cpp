// The animation editor on a long animation (a body and a helmet track of N cels each, the
// helmet a pixel off now and then, so the findings overlay has something to show): a frame in
// which nothing changes, and each edit the alignment check's benchmark makes (a cel moved by a
// pixel in the middle, a cel's duration changed in the middle, a cel appended at the end) with
// the frame that shows it. Every edit is a step of its own (the merge window closed before it).
// The second argument says what the undo history holds: 0 nothing (emptied, untimed, before
// each edit), 1 as much as its limit keeps, so that each edit also drops the oldest step, as it
// does in an editor that has been used for a while. The process is set up by the program's own
// start-up (anim::set_up_process, which the harness runs), so the two cannot differ.
#include "animator/animator.h"

#include "support/animator_harness.h"

#include <benchmark/benchmark.h>

namespace {

// Sixteen 32 x 40 pictures side by side in one PNG, each with its own opaque part.
bool write_sheet(std::string const& path, std::string& error) {
    anim::Rgba sheet;
    sheet.w = 16 * 32;
    sheet.h = 40;
    sheet.pixels.assign(size_t(sheet.w) * size_t(sheet.h), 0);
    for (int i = 0; i < 16; ++i)
        for (int y = 4; y < 36; ++y)
            for (int x = i % 5; x < i % 5 + 24; ++x)
                sheet.pixels[size_t(y) * size_t(sheet.w) + size_t(i * 32 + x)] = 0xFF000000u | u32(i * 0x0F0F0F);
    return anim::save_png(path, sheet, error);
}

// Images 1-8 the body's pictures, 9-16 the helmet's; the body cycles through its own, the helmet
// follows it a pixel off every 97th cel.
anim::Project ride(std::string const& png, int cels) {
    anim::Project p;
    for (int i = 0; i < 16; ++i) {
        anim::Image im;
        im.name = (i < 8 ? "body " : "helmet ") + std::to_string(i % 8);
        im.png = png;
        im.has_rect = true;
        im.rect = anim::Rect{i * 32, 0, 32, 40};
        im.pivot_x = 16;
        im.pivot_y = 40;
        p.add_image(im);
    }
    anim::Animation a = anim::make_animation("ride", "");
    a.tracks = {{"body", false, false}, {"helmet", false, false}};
    a.cels.assign(1, std::vector<std::vector<anim::Cel>>(2));
    for (int f = 0; f < cels; ++f)
        for (int t = 0; t < 2; ++t)
            a.cels[0][size_t(t)].push_back(anim::make_cel(1 + t * 8 + f % 8, 4, t == 1 && f % 97 == 0 ? 1 : 0, t * -12));
    p.animations = {a};
    return p;
}

enum Edit { IDLE, NUDGE, DURATION, APPEND };

void run(benchmark::State& state, Edit kind) {
    animtest::AnimatorHarness h;
    std::string const png = h.dir.file("ride.png");
    std::string error;
    if (!h.ok || !write_sheet(png, error)) {
        state.SkipWithError(h.ok ? error.c_str() : "no window");
        return;
    }
    anim::App& app = h.app;
    app.reset_document(ride(png, int(state.range(0))), "");
    app.sel_track = 1;
    int const mid = int(state.range(0)) / 2;
    app.select_cel(mid, false, false);
    app.scroll_to_tick = true;
    h.frames(3);
    if (app.anim_issues.empty()) {
        state.SkipWithError("the animation shows no findings");
        return;
    }
    bool const full_history = state.range(1) != 0;
    int n = 0;
    auto edit = [&] {
        ++n;
        app.merge_open = false;
        if (kind == NUDGE) {
            app.select_cel(mid, false, false);
            app.nudge(n % 2 ? 1 : -1, 0);
        } else if (kind == DURATION) {
            app.select_cel(mid, false, false);
            app.set_cel_ticks(n % 2 ? 5 : 4);
        } else if (kind == APPEND) {
            app.insert_cels(int(app.cur_cels()->size()), {anim::make_cel(9 + n % 8, 4)}, "Add cel");
        }
        h.frames(1);
    };
    if (full_history && kind != IDLE) {
        // Edits until the next one drops the oldest step, and as many again, so that every step
        // held was made by an edit that dropped one.
        u64 step = 0;
        while (app.undo.size() < anim::App::UNDO_MAX_STEPS && app.undo.bytes() + step <= anim::App::UNDO_MAX_BYTES) {
            edit();
            step = app.undo.back().bytes();
        }
        for (size_t i = app.undo.size(); i > 0; --i) edit();
    }
    for (auto _ : state) {
        if (!full_history) {
            state.PauseTiming();
            app.undo.clear();
            state.ResumeTiming();
        }
        edit();
    }
    state.counters["findings"] = double(app.anim_issues.size());
    state.counters["steps"] = double(app.undo.size());
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_IdleFrame(benchmark::State& s) { run(s, IDLE); }
void BM_NudgeAndFrame(benchmark::State& s) { run(s, NUDGE); }
void BM_DurationAndFrame(benchmark::State& s) { run(s, DURATION); }
void BM_AppendAndFrame(benchmark::State& s) { run(s, APPEND); }

// cels a track, history (0 emptied before each edit, 1 full)
void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"cels", "history"})->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(2);
    for (int history : {0, 1})
        for (int cels : {20000, 200000}) b->Args({cels, history});
}

BENCHMARK(BM_IdleFrame)->ArgNames({"cels", "history"})->Args({20000, 0})->Args({200000, 0})->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(2);
BENCHMARK(BM_NudgeAndFrame)->Apply(sizes);
BENCHMARK(BM_DurationAndFrame)->Apply(sizes);
BENCHMARK(BM_AppendAndFrame)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
