// A headless Dear ImGui context for tests: no backend, textures accepted and never uploaded.
#pragma once

#include <imgui.h>

#include <functional>

namespace gametest {

struct HeadlessImGui {
    HeadlessImGui(float w = 1280, float h = 720) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(w, h);
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    }
    ~HeadlessImGui() { ImGui::DestroyContext(); }
    // One whole frame around `body`.
    void frame(std::function<void()> const& body) {
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        body();
        ImGui::Render();
    }
};

}  // namespace gametest
