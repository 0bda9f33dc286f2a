// Game sprite library: building the catalogue of a densely filled synthetic animation-list
// area, alone and as part of a whole load from a ROM folder.
#include "animator/romlib.h"

#include "support/files.h"
#include "support/sprite_world.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Every range filled: tables with frames, the other ranges with looping lists of 6 frames,
// plus the sample catalogue's sets and types.
void fill(testsupport::SpriteWorld& world) {
    world.add_sample();
    std::vector<u16> pool = world.frames(700);
    size_t next = 0;
    auto take = [&] { return pool[next++ % pool.size()]; };
    for (sprites::AnimRange const& r : sprites::anim_ranges()) {
        if (r.start < 0x4448 || r.start == 0x528C || r.start == 0x53B4) continue;  // the sample's
        if (r.category == sprites::Category::Helmet) continue;
        u16 a = r.start;
        if (r.directions > 0) {
            for (; a + 2 <= r.end; a = static_cast<u16>(a + 2)) world.words(a, {take()});
            continue;
        }
        for (; a + 14 <= r.end; a = static_cast<u16>(a + 14)) {
            std::vector<u16> f;
            for (int i = 0; i < 6; ++i) f.push_back(take());
            world.list(a, f, 0);
        }
    }
}

void BM_BuildCatalogue(benchmark::State& state) {
    testsupport::SpriteWorld world;
    fill(world);
    testsupport::TempDir dir;
    std::string err;
    anim::RomLib lib;
    if (!world.write_folder(dir.path(), err) || !lib.load(dir.path(), err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    for (auto _ : state) {
        lib.build_catalogue();
        benchmark::DoNotOptimize(lib.entries.data());
    }
    state.counters["entries"] = static_cast<double>(lib.entries.size());
}
BENCHMARK(BM_BuildCatalogue)->Unit(benchmark::kMillisecond);

void BM_LoadFolder(benchmark::State& state) {
    testsupport::SpriteWorld world;
    fill(world);
    testsupport::TempDir dir;
    std::string err;
    if (!world.write_folder(dir.path(), err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    anim::RomLib lib;
    for (auto _ : state) {
        bool ok = lib.load(dir.path(), err);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["entries"] = static_cast<double>(lib.entries.size());
}
BENCHMARK(BM_LoadFolder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
