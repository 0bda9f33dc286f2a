// The third-party libraries link and run headless: SDL 3 with a window and renderer, two
// Dear ImGui frames through its SDL 3 backends, and a ymfm YM2151 making sound.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>
#include <ymfm_opm.h>

#include <cstdlib>

namespace {

TEST(DepsSmoke, SdlWindowRendererAndOneImguiFrame) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("smoke", 320, 240, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ASSERT_TRUE(ImGui_ImplSDL3_InitForSDLRenderer(window, renderer));
    ASSERT_TRUE(ImGui_ImplSDLRenderer3_Init(renderer));

    // A new window is laid out, not drawn, on its first frame: draw two.
    for (int frame = 0; frame < 2; ++frame) {
        ImGui_ImplSDLRenderer3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        ImGui::NewFrame();
        ImGui::Begin("window");
        ImGui::Text("frame %d", frame);
        ImGui::End();
        ImGui::Render();
        EXPECT_TRUE(SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255));
        EXPECT_TRUE(SDL_RenderClear(renderer));
        ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer);
        EXPECT_TRUE(SDL_RenderPresent(renderer));
    }
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);

    ImGui_ImplSDLRenderer3_Shutdown();
    ImGui_ImplSDL3_Shutdown();
    ImGui::DestroyContext();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

struct Host : ymfm::ymfm_interface {};

TEST(DepsSmoke, Ym2151MakesATone) {
    Host host;
    ymfm::ym2151 chip(host);
    chip.reset();
    auto reg = [&](uint8_t r, uint8_t v) {
        chip.write_address(r);
        chip.write_data(v);
    };
    reg(0x20, 0xC7);  // channel 0: both outputs, algorithm 7 (every operator audible)
    reg(0x28, 0x4A);  // key code
    for (int op = 0; op < 4; ++op) {
        reg(0x40 + 8 * op, 0x01);  // multiple 1
        reg(0x60 + 8 * op, 0x00);  // loudest
        reg(0x80 + 8 * op, 0x1F);  // fastest attack
        reg(0xE0 + 8 * op, 0x0F);  // release
    }
    reg(0x08, 0x78);  // key on, all four operators of channel 0

    ymfm::ym2151::output_data out;
    int loud = 0;
    for (int i = 0; i < 2000; ++i) {
        chip.generate(&out, 1);
        if (out.data[0] != 0 || out.data[1] != 0) ++loud;
    }
    EXPECT_GT(loud, 1000);
}

}  // namespace
