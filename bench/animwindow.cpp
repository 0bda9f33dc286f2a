// Animation editor frames in a real window (SDL's dummy video driver, software renderer): the
// Images tab holding 5,000 thumbnails, and the whole window editing a large animation with onion
// skins at the deepest zoom. An iteration is one pass of the editor's frame loop (argument
// "drawn" 1), or only the editor's own part of it: the ImGui frame built, without the software
// renderer's rasterising (0).
#include "animator/animator.h"

#include "support/animator_harness.h"

#include <benchmark/benchmark.h>

namespace {

// `n` w x h PNG files in `dir` as project images in groups of `per_group`; the ids in order.
std::vector<int> add_png_images(anim::Project& p, testsupport::TempDir const& dir, int n, int w, int h,
                                int per_group) {
    std::vector<int> ids;
    std::string err;
    for (int i = 0; i < n; ++i) {
        anim::Rgba img;
        img.w = w;
        img.h = h;
        img.pixels.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.pixels[size_t(y * w + x)] = (x + y + i) % 5 == 0 ? 0u : 0xFF000000u | u32(i * 2654435761u >> 8);
        std::string path = anim::normalise_path(dir.file("im" + std::to_string(i) + ".png"));
        if (!anim::save_png(path, img, err)) return ids;
        anim::Image im;
        im.name = "im" + std::to_string(i);
        im.group = "group " + std::to_string(i / per_group);
        im.png = path;
        im.pivot_x = w / 2;
        im.pivot_y = h;
        ids.push_back(p.add_image(std::move(im)));
    }
    return ids;
}

void run_frames(benchmark::State& state, animtest::AnimatorHarness& h, bool drawn) {
    h.frames(5);  // textures made, layout settled
    for (auto _ : state) {
        if (drawn) h.frames(1);
        else h.undrawn_frame();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ImagesTab(benchmark::State& state) {
    animtest::AnimatorHarness h(1600, 960);
    if (!h.ok) {
        state.SkipWithError("no window");
        return;
    }
    anim::Project p;
    if (add_png_images(p, h.dir, int(state.range(0)), 16, 16, 500).size() != size_t(state.range(0))) {
        state.SkipWithError("png files not written");
        return;
    }
    h.app.reset_document(std::move(p), "");
    h.app.left_tab_request = 1;
    run_frames(state, h, state.range(1) != 0);
    state.counters["thumbnails"] = double(state.range(0));
}
BENCHMARK(BM_ImagesTab)->ArgNames({"images", "drawn"})->Args({5000, 1})->Args({5000, 0})->Unit(benchmark::kMillisecond);

// 16 directions x 4 tracks x 200 cels of eight 32 x 32 images, the cel in the middle selected,
// onion skins 3 before and 3 after, zoom 16.
void BM_WholeWindow(benchmark::State& state) {
    animtest::AnimatorHarness h(1600, 960);
    if (!h.ok) {
        state.SkipWithError("no window");
        return;
    }
    anim::Project p;
    std::vector<int> ids = add_png_images(p, h.dir, 8, 32, 32, 8);
    if (ids.size() != 8) {
        state.SkipWithError("png files not written");
        return;
    }
    anim::Animation a = anim::make_animation("big", "bench");
    for (int t = 1; t < 4; ++t) a.tracks.push_back({"track " + std::to_string(t), false, false});
    anim::normalise(a);
    anim::set_direction_count(a, 16, false);
    for (auto& dir : a.cels)
        for (size_t t = 0; t < dir.size(); ++t) {
            dir[t].clear();
            for (int c = 0; c < 200; ++c) {
                anim::Cel cel;
                cel.image = ids[size_t(c + int(t)) % ids.size()];
                cel.ticks = 4;
                cel.x = int(t) * 3;
                dir[t].push_back(cel);
            }
        }
    p.animations.push_back(std::move(a));
    anim::App& app = h.app;
    app.reset_document(std::move(p), "");
    app.select_anim(0);
    app.sel_dir = 3;
    app.sel_track = 1;
    app.clamp_selection();
    app.select_cel(100, false, false);
    app.onion = true;
    app.onion_prev = app.onion_next = 3;
    app.fit_request = false;
    app.pan_x = app.pan_y = 0;
    app.zoom = 16;
    run_frames(state, h, state.range(0) != 0);
    state.counters["cels"] = 16 * 4 * 200;
}
BENCHMARK(BM_WholeWindow)->ArgName("drawn")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
