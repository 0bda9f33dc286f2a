// Level editor: the Library build of a park's six layouts (parts, prefabs, tile catalogue and
// cover), and one whole editor frame showing the whole town on the software renderer
// (against the 16.6 ms of a displayed frame).
#include "editor/editor.h"
#include "support/software_editor.h"

#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <random>

namespace {

// A map of `w` x `h` cells drawn with blobs of terrain tiles over floor, every cell its own
// block unless `shared` blocks repeat.
LevelMap drawn_map(std::mt19937& rng, int level, int w, int h, int distinct) {
    LevelMap m;
    m.level = level;
    m.width = w;
    m.height = h;
    m.tile_banks = {1, 2};
    m.town = level == 0;
    for (int b = 0; b < distinct; ++b) {
        LevelBlock blk;
        for (int k = 0; k < 6; ++k) {
            u16 word = static_cast<u16>(0x100 + rng() % 64 + ((rng() % 4) << 11));
            int x0 = rng() % 12, y0 = rng() % 12, bw = 1 + rng() % 6, bh = 1 + rng() % 6;
            for (int y = y0; y < std::min(16, y0 + bh); ++y)
                for (int x = x0; x < std::min(16, x0 + bw); ++x) (y < 8 ? blk.top : blk.bottom).tiles[(y & 7) * 16 + x] = word;
        }
        m.blocks.push_back(blk);
    }
    for (int c = 0; c < w * h; ++c) m.cells.push_back(static_cast<int>(rng() % distinct));
    return m;
}

RomSet terrain_rom(std::mt19937& rng) {
    RomSet rom;
    rom.main_rom.assign(0x90000, 0);
    for (int t = 0; t < 0x2000; ++t) rom.main_rom[0x18000 + t] = static_cast<u8>(rng() % 3 ? 0x18 : rng());
    return rom;
}

void library_park(benchmark::State& state) {
    std::mt19937 rng(5);
    Editor ed;
    ed.rom = terrain_rom(rng);
    for (int layout = 0; layout < 6; ++layout) {
        LevelMap m = drawn_map(rng, 1, 16, 16, 120);
        m.layout = layout;
        ed.rom_levels.maps.push_back(m);
    }
    ed.levels = ed.rom_levels;
    for (auto _ : state) {
        ed.library_level = -1;
        ed.build_library();
        benchmark::DoNotOptimize(ed.pieces.data());
    }
    state.counters["pieces"] = static_cast<double>(ed.pieces.size());
}
BENCHMARK(library_park)->Unit(benchmark::kMillisecond);

void canvas_whole_town(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::mt19937 rng(9);
    {
        Editor ed;
        ed.rom = terrain_rom(rng);
        ed.gfx.tiles.assign(GfxSet::TILE_COUNT * 64, 0);
        for (size_t i = 0; i < ed.gfx.tiles.size(); ++i) ed.gfx.tiles[i] = static_cast<u8>(rng() & 15);
        ed.rom_levels.maps.push_back(drawn_map(rng, 0, 64, 24, 400));
        ed.levels = ed.rom_levels;
        edtest::SoftwareEditor screen(ed);
        screen.frames(3);  // pictures made, Library built
        // Argument 0: the editor's frame and its draw lists only; 1: also drawn by SDL's
        // software renderer, which the program replaces by a GPU one.
        screen.rasterise = state.range(0) != 0;
        for (auto _ : state) screen.frames(1);
    }
    SDL_Quit();
}
BENCHMARK(canvas_whole_town)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
