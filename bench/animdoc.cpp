// Animation document: packing a few thousand rectangles onto atlas pages, and reading and
// writing a large project text.
#include "animator/animdoc.h"
#include "animator/animimage.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void BM_PackRects(benchmark::State& state) {
    // The fixed seed gives the same rectangles in every run, which keeps timings and page counts
    // comparable.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> size(4, 96);
    std::vector<anim::PackItem> items(static_cast<size_t>(state.range(0)));
    for (anim::PackItem& it : items) {
        it.w = size(rng);
        it.h = size(rng);
    }
    int pages = 0;
    for (auto _ : state) {
        // The packer gets a fresh copy in each pass, so every pass starts from the same unpacked
        // items. The copy is made inside the timed loop and counts towards the result.
        std::vector<anim::PackItem> work = items;
        std::string error;
        bool ok = anim::pack_rects(work, 1024, 1024, 1, pages, error);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PackRects)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// About 3,000 images and 300 animations of 8 directions, 2 tracks and 12 cels each.
anim::Project large_project() {
    anim::Project p;
    for (int i = 0; i < 3000; ++i) {
        anim::Image im;
        im.name = "frame " + std::to_string(i);
        im.group = "sheet " + std::to_string(i / 100);
        // Images 2, 5, 8 and so on refer to a ROM frame, the other two thirds to a rectangle of a
        // PNG, so the text holds both forms.
        if (i % 3 == 2) {
            im.kind = 1;
            im.rom = static_cast<u16>(i);
        } else {
            im.png = "/home/user/art/sheet" + std::to_string(i / 100) + ".png";
            im.has_rect = true;
            // A sheet holds 100 cells of 32 x 32 in ten columns. Image 136 is in column 6, row 3
            // of sheet1.png, at x 192, y 96.
            im.rect = anim::Rect{(i % 10) * 32, (i / 10 % 10) * 32, 32, 32};
        }
        im.pivot_x = 16;
        im.pivot_y = 32;
        p.add_image(im);
    }
    for (int a = 0; a < 300; ++a) {
        anim::Animation an = anim::make_animation("anim " + std::to_string(a), "category");
        an.tracks.push_back(anim::Track{"helmet", false, false});
        // The loops below only fill lists that already exist, so the second track and the eight
        // directions have to be in place before them.
        anim::normalise(an);
        anim::set_direction_count(an, 8, false);
        for (auto& dir : an.cels)
            for (auto& list : dir)
                for (int c = 0; c < 12; ++c) {
                    anim::Cel cel;
                    // The 300 animations ask for 3,600 numbers, so they wrap within 1 to 3000:
                    // animation 249 ends on image 3000 and animation 250 starts again at image 1.
                    cel.image = 1 + (a * 12 + c) % 3000;
                    cel.ticks = 4 + c % 3;
                    cel.x = c - 6;
                    cel.y = -c;
                    if (c == 0)
                        cel.event = "step";
                    // Cels 0, 4 and 8 carry a box, and cel 0 an event as well, so each list has
                    // three boxes and one event.
                    if (c % 4 == 0)
                        cel.boxes.push_back(anim::Box{"hit", -8, -32, 16, 32});
                    list.push_back(cel);
                }
        p.animations.push_back(an);
    }
    return p;
}

void BM_ParseProject(benchmark::State& state) {
    // The text is made once, outside the loop, so only the parsing is timed, along with building
    // and releasing the project it fills.
    std::string text = anim::write_project(large_project(), "/home/user/proj/");
    for (auto _ : state) {
        anim::Project p;
        std::string error;
        bool ok = anim::parse_project(text, "/home/user/proj/", p, error, nullptr);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseProject)->Unit(benchmark::kMillisecond);

void BM_WriteProject(benchmark::State& state) {
    anim::Project p = large_project();
    // Each text is gone at the end of its pass, so its size is kept out here for the bytes per
    // second.
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = anim::write_project(p, "/home/user/proj/");
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteProject)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
