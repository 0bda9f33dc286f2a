// Animation editor tool windows: the ROM browser's helmet findings over a synthetic catalogue,
// a frame of the browser with a 1,000-entry list, and a frame of the slicer on a large sheet.
#include "animator/animator.h"

#include "support/animator_harness.h"
#include "support/files.h"
#include "support/sprite_world.h"

#include <benchmark/benchmark.h>

namespace {

// The sample catalogue, every other skater range filled with helmet-carrying tables and
// lists, and the remaining ranges with short looping lists.
void fill(testsupport::SpriteWorld& world) {
    world.add_sample();
    // Frame numbers are few (0x2000-0x3FFF in steps of 8): bodies and helmets reuse pools.
    std::vector<u16> pool = world.frames(300), helmets = world.frames(150);
    size_t next = 0, next_helmet = 0;
    auto take = [&] { return pool[next++ % pool.size()]; };
    auto helmet = [&](u16 a) {
        world.words(static_cast<u16>(a + testsupport::HELMET_COPY), {helmets[next_helmet++ % helmets.size()]});
    };
    for (sprites::AnimRange const& r : sprites::anim_ranges()) {
        if (r.start < 0x4030 || r.start == 0x4350 || r.start == 0x4448 || r.start == 0x528C || r.start == 0x53B4)
            continue;  // the sample's
        if (r.category == sprites::Category::Helmet || r.category == sprites::Category::Blank) continue;
        bool skater = r.end <= anim::RomLib::SKATER_END;
        u16 a = r.start;
        if (r.directions > 0) {
            for (; a + 2 <= r.end; a = static_cast<u16>(a + 2)) {
                world.words(a, {take()});
                if (skater) helmet(a);
            }
            continue;
        }
        int len = skater ? 6 : 2;
        for (; a + 2 * len + 2 <= r.end; a = static_cast<u16>(a + 2 * len + 2)) {
            std::vector<u16> f;
            for (int i = 0; i < len; ++i) f.push_back(take());
            world.list(a, f, 0);
            for (int i = 0; skater && i < len; ++i) helmet(static_cast<u16>(a + 2 * i));
        }
    }
}

struct Catalogue {
    testsupport::TempDir dir;
    std::string err;
    bool ok = false;
    Catalogue() {
        testsupport::SpriteWorld world;
        fill(world);
        ok = world.write_folder(dir.path(), err);
    }
};

// Rebuilding the findings includes rendering every frame the skater entries show.
void BM_HelmetCache(benchmark::State& state) {
    Catalogue cat;
    anim::App app;
    if (!cat.ok || !app.lib.load(cat.dir.path(), cat.err)) {
        state.SkipWithError(cat.err.c_str());
        return;
    }
    int helmets = 0;
    for (anim::RomEntry const& e : app.lib.entries) helmets += !e.helmet_frames.empty();
    for (auto _ : state) {
        state.PauseTiming();
        app.rom_textures.clear();
        state.ResumeTiming();
        app.build_rom_issues();
        benchmark::DoNotOptimize(app.rom_entry_issues.size());
    }
    state.counters["entries"] = double(app.lib.entries.size());
    state.counters["helmet entries"] = helmets;
    state.counters["entries/s"] = benchmark::Counter(helmets, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HelmetCache)->Unit(benchmark::kMillisecond);

// The browser open on a catalogue cut or padded (with copies under new keys) to 1,000 entries,
// a skater entry previewed.
void BM_RomBrowserFrame(benchmark::State& state) {
    Catalogue cat;
    animtest::AnimatorHarness h;
    anim::App& app = h.app;
    if (!cat.ok || !h.ok || !app.lib.load(cat.dir.path(), cat.err) || app.lib.entries.empty()) {
        state.SkipWithError(cat.err.empty() ? "no window" : cat.err.c_str());
        return;
    }
    auto& entries = app.lib.entries;
    for (size_t i = entries.size(); i < 1000; ++i) {
        anim::RomEntry e = entries[i % entries.size()];
        e.key += " copy " + std::to_string(i);
        entries.push_back(std::move(e));
    }
    entries.resize(1000);
    app.show_rom_browser = true;
    app.rom_anchor2 = 1;  // "set 43C8", 16 directions
    app.rom_all_dirs = true;
    h.frames(3);
    for (auto _ : state) h.frames(1);
    state.counters["entries"] = double(entries.size());
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RomBrowserFrame)->Unit(benchmark::kMillisecond);

// A 4096 x 4096 sheet cut into 16 x 16 cells (65,536 of them), every cell drawn on; the
// preview fitted (zoom 0) or at zoom 4.
void BM_SlicerFrame(benchmark::State& state) {
    animtest::AnimatorHarness h;
    if (!h.ok) {
        state.SkipWithError("no window");
        return;
    }
    anim::Rgba sheet;
    sheet.w = sheet.h = 4096;
    sheet.pixels.assign(size_t(4096) * 4096, 0);
    for (int y = 0; y < 4096; ++y)
        for (int x = 0; x < 4096; ++x)
            if (x % 16 >= 2 && x % 16 < 14 && y % 16 >= 2 && y % 16 < 14)
                sheet.pixels[size_t(y) * 4096 + size_t(x)] = 0xFF000000u | u32((x / 16) << 8 | (y / 16));
    std::string path = h.dir.file("sheet.png"), err;
    if (!anim::save_png(path, sheet, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    h.app.open_slicer(path);
    h.app.slice.cell_w = h.app.slice.cell_h = 16;
    h.app.slice_zoom = float(state.range(0));
    h.frames(3);
    if (h.app.slice_cells_cache.size() != 65536u) {
        state.SkipWithError("the sheet did not slice into 65,536 cells");
        return;
    }
    for (auto _ : state) h.frames(1);
    state.counters["cells"] = double(h.app.slice_cells_cache.size());
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SlicerFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
