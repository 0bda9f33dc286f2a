// One pass of the game's frame loop with the debug menu on its Memory tab and the terrain map on:
// a machine frame (a stand-in main program that keeps the CPU busy), the picture in colours, the
// terrain map built and drawn with a software renderer, and the interface frame. Against the
// 16.6 ms of a display frame.
#include "game/audio_out.h"
#include "game/debugui.h"
#include "game/imgui_support.h"
#include "game/run_control.h"
#include "runtime/logic.h"
#include "runtime/nativemachine.h"
#include "support/rom_builder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void busy_main() {
    for (;;) logic::tick(0x8000, 12);
}

void BM_GamePassMemoryTabAndTerrainMap(benchmark::State& state) {
    logic::set_stand_in(logic::Routine{"F", 0x8000, "busy", nullptr, busy_main, logic::REGISTER, 0});
    RomSet rom = testsupport::make_rom_set();
    NativeMachine m(rom);
    m.reset();
    for (int cell = 0; cell < 0x1000; ++cell) m.board.playfield_ram[1][cell] = static_cast<u16>(cell * 7 & 0x3FF);
    DebugUI d(rom);
    d.attach(m);
    d.open = true;
    d.requested_tab = 7;
    d.show_terrain = d.show_sprite_boxes = true;
    SDL_Surface* target = SDL_CreateSurface(1024, 768, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    gametest::HeadlessImGui ui(1024, 768);
    RunControl run;
    AudioOut audio;
    std::vector<u32> pixels(512 * 384);
    SDL_FRect game{0, 0, 1024, 768};
    for (auto _ : state) {
        m.run_frame();
        d.after_frame(m);
        m.board.frame_rgb(pixels.data());
        d.draw_sdl_overlays(m, r, game);
        ui.frame([&] { d.draw(m, game, run, audio, 60.1); });
    }
    d.release_textures();
    SDL_DestroyRenderer(r);
    SDL_DestroySurface(target);
    logic::clear_stand_ins();
}
BENCHMARK(BM_GamePassMemoryTabAndTerrainMap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
