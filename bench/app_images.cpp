// Animation editor image cache: one live-reload poll over a few thousand cached files (run every
// 0.5 s), and the per-frame view lookups of loaded images.
#include "animator/animator.h"

#include "support/files.h"

#include <benchmark/benchmark.h>

namespace {

// An app caching `n` small PNG files of `dir`, each a project image.
void fill_cache(anim::App& app, testsupport::TempDir const& dir, int n) {
    anim::Rgba img;
    img.w = img.h = 4;
    img.pixels.assign(16, 0xFF336699u);
    std::string err;
    for (int i = 0; i < n; ++i) {
        std::string path = anim::normalise_path(dir.file("f" + std::to_string(i) + ".png"));
        anim::save_png(path, img, err);
        anim::Image im;
        im.png = path;
        app.project.add_image(im);
        app.png_file(path, true);
    }
}

void BM_PollFiles(benchmark::State& state) {
    testsupport::TempDir dir;
    anim::App app;
    fill_cache(app, dir, int(state.range(0)));
    for (auto _ : state) app.poll_files();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PollFiles)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ImageView(benchmark::State& state) {
    testsupport::TempDir dir;
    anim::App app;
    fill_cache(app, dir, int(state.range(0)));
    for (auto _ : state)
        for (int id = 1; id <= state.range(0); ++id) benchmark::DoNotOptimize(app.image_view(id));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImageView)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
