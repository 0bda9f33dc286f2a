// A level editor drawn whole on SDL's software renderer, for tests and benchmarks.
#pragma once

#include "editor/editor.h"

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer3.h>

namespace edtest {

// `ed` drawn whole on SDL's software renderer into a 1600 x 960 surface, with an ImGui context of
// its own while this lives. SDL's video must be initialised.
struct SoftwareEditor {
    Editor& ed;
    SDL_Surface* surface = nullptr;
    bool quit = false;
    bool rasterise = true;  // false: the editor's frame and its draw lists only

    explicit SoftwareEditor(Editor& e) : ed(e) {
        surface = SDL_CreateSurface(1600, 960, SDL_PIXELFORMAT_ARGB8888);
        ed.renderer = SDL_CreateSoftwareRenderer(surface);
        if (!ed.renderer) return;
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1600, 960);
        ImGui::StyleColorsDark();
        ImGui_ImplSDLRenderer3_Init(ed.renderer);
    }
    ~SoftwareEditor() {
        if (ed.renderer) {
            ed.invalidate_all();
            ed.drop_library_textures();
            ed.drop_frame_textures();
            if (ed.all_tiles_texture) SDL_DestroyTexture(ed.all_tiles_texture);
            ed.all_tiles_texture = nullptr;
            ImGui_ImplSDLRenderer3_Shutdown();
            ImGui::DestroyContext();
            SDL_DestroyRenderer(ed.renderer);
            ed.renderer = nullptr;
        }
        SDL_DestroySurface(surface);
    }
    SoftwareEditor(SoftwareEditor const&) = delete;
    SoftwareEditor& operator=(SoftwareEditor const&) = delete;

    // `n` whole editor frames, drawn by the software renderer when `rasterise` is set.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ImGui_ImplSDLRenderer3_NewFrame();
            ImGui::GetIO().DeltaTime = 1.0f / 60;
            ImGui::NewFrame();
            ed.frame(quit);
            ImGui::Render();
            if (rasterise) ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), ed.renderer);
        }
    }
};

}  // namespace edtest
