// Animation exports: the alignment check of one large animation (16 directions x 3 tracks x 64
// frames, as the editor runs it after every change) and sprite-sheet frames rendered per second.
#include "animator/animexport.h"
#include "support/files.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

// Holds the pictures behind both callbacks. The functions from fetcher() and info() capture this
// object by pointer, so it must outlive them.
struct Pictures {
    std::map<int, anim::Rgba> images;

    Pictures() {
        for (int id = 1; id <= 24; ++id) {
            anim::Rgba im;
            im.w = 32;
            im.h = 40;
            im.pixels.assign(size_t(im.w) * size_t(im.h), 0);
            // The opaque part is rows 4 to 35 and columns id % 5 to 27; picture 7 starts at column
            // 2 and is 26 x 32. The colour sum stays below 0x1000000 even for picture 24, so it
            // never disturbs the top byte.
            for (int y = 4; y < 36; ++y)
                for (int x = id % 5; x < 28; ++x)
                    im.pixels[size_t(y) * 32 + size_t(x)] = 0xFF000000u | u32(id * 0x10305 + x * 7 + y);
            images[id] = im;
        }
    }

    anim::FetchFn fetcher() const {
        return [this](int id, anim::Rgba& out, int& px, int& py) {
            auto it = images.find(id);
            // An unknown id returns false and leaves the outputs untouched.
            if (it == images.end())
                return false;
            out = it->second;
            px = 16;
            py = 40;
            return true;
        };
    }

    std::function<anim::ImageInfo(int)> info() const {
        return [this](int id) {
            anim::ImageInfo i;
            auto it = images.find(id);
            if (it == images.end())
                return i;
            anim::Rect all{0, 0, it->second.w, it->second.h};
            i.ok = true;
            // The hash and the opaque bounds are worked out from the pixels on every call, with
            // nothing kept, so their cost is part of the timed alignment check.
            i.hash = anim::pixel_hash(it->second, all);
            i.w = all.w;
            i.h = all.h;
            i.pivot_x = 16;
            i.pivot_y = 40;
            i.bounds = anim::opaque_bounds(it->second, all);
            return i;
        };
    }
};

// A body cycling through 8 pictures under a helmet and a board that drift now and then.
anim::Animation big_animation(int directions, int frames) {
    anim::Animation a = anim::make_animation("ride", "");
    a.tracks = {{"body", false, false}, {"helmet", false, false}, {"board", false, false}};
    // Indexed by direction, then track; the lists must exist before the loops append to them.
    a.cels.assign(size_t(directions), std::vector<std::vector<anim::Cel>>(3));
    for (int d = 0; d < directions; ++d)
        for (int f = 0; f < frames; ++f)
            for (int t = 0; t < 3; ++t) {
                anim::Cel c;
                // Each track has eight pictures of its own: body 1 to 8, helmet 9 to 16, board 17
                // to 24. Helmet frame 10 shows 1 + 8 + 2 = 11.
                c.image = 1 + t * 8 + f % 8;
                c.ticks = 4;
                // The body stays at 0, while helmet and board move a pixel right together on every
                // fifth frame. The direction shifts which ones: 0, 5, 10 in direction 0, but 2, 7,
                // 12 in direction 1.
                c.x = t == 0 ? 0 : (f * 7 + d) % 5 == 0 ? 1 : 0;
                c.y = t * -12;
                // The second half of the directions is mirrored, 8 to 15 of sixteen or 2 and 3 of
                // four.
                c.flip_h = d >= directions / 2;
                a.cels[size_t(d)][size_t(t)].push_back(c);
            }
    return a;
}

void BM_CheckAlignment(benchmark::State& state) {
    Pictures pics;
    anim::Project p;
    p.animations = {big_animation(16, 64)};
    auto info = pics.info();
    size_t found = 0;
    for (auto _ : state) {
        auto issues = anim::check_alignment(p, 0, info);
        found = issues.size();
        benchmark::DoNotOptimize(issues.data());
    }
    state.counters["issues"] = double(found);
}
BENCHMARK(BM_CheckAlignment)->Unit(benchmark::kMicrosecond);

void BM_SheetFrames(benchmark::State& state) {
    Pictures pics;
    anim::Project p;
    p.animations = {big_animation(4, 64)};
    testsupport::TempDir dir;
    anim::SheetOptions o;
    o.layout = 2;
    o.columns = 16;
    for (auto _ : state) {
        std::string report, error;
        bool ok = anim::export_sheets(p, {0}, pics.fetcher(), o, dir.path() + "/", "sheets.txt", report,
                                      error);
        benchmark::DoNotOptimize(ok);
    }
    // Four directions of 64 frames make 256 per pass, the three tracks of a frame counting once.
    // These numbers must match the big_animation call above.
    state.SetItemsProcessed(state.iterations() * 4 * 64);  // frames
}
BENCHMARK(BM_SheetFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
