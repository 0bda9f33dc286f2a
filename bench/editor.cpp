// Level editor: the Library build of a park's six layouts (parts, prefabs, tile catalogue and
// cover), and one whole editor frame showing the whole town on the software renderer
// (against the 16.6 ms of a displayed frame).
#include "editor/editor.h"

#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer3.h>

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
        SDL_Surface* surface = SDL_CreateSurface(1600, 960, SDL_PIXELFORMAT_ARGB8888);
        ed.renderer = SDL_CreateSoftwareRenderer(surface);
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().DisplaySize = ImVec2(1600, 960);
        ImGui_ImplSDLRenderer3_Init(ed.renderer);
        bool quit = false;
        bool rasterise = true;
        auto frame = [&] {
            ImGui_ImplSDLRenderer3_NewFrame();
            ImGui::GetIO().DeltaTime = 1.0f / 60;
            ImGui::NewFrame();
            ed.frame(quit);
            ImGui::Render();
            if (rasterise) ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), ed.renderer);
        };
        for (int i = 0; i < 3; ++i) frame();  // pictures made, Library built
        // Argument 0: the editor's frame and its draw lists only; 1: also drawn by SDL's
        // software renderer, which the program replaces by a GPU one.
        rasterise = state.range(0) != 0;
        for (auto _ : state) frame();
        ed.invalidate_all();
        ed.drop_library_textures();
        if (ed.all_tiles_texture) SDL_DestroyTexture(ed.all_tiles_texture);
        ed.all_tiles_texture = nullptr;
        ImGui_ImplSDLRenderer3_Shutdown();
        ImGui::DestroyContext();
        SDL_DestroyRenderer(ed.renderer);
        ed.renderer = nullptr;
        SDL_DestroySurface(surface);
    }
    SDL_Quit();
}
BENCHMARK(canvas_whole_town)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
