#include "game/uiscale.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

namespace {
float g_base = 1.0f;
}

void set_ui_base_scale(float base) { g_base = base; }

void apply_ui_scale(float scale, float ratio) {
    float s = scale * g_base;
    ImGuiIO& io = ImGui::GetIO();
    // Fonts are drawn at any size: the default font needs adding only once, and the size is
    // the style's base size, which the next frame takes.
    if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
    ImGuiStyle& style = ImGui::GetStyle();
    style = ImGuiStyle();
    ImGui::StyleColorsDark(&style);
    style.ScaleAllSizes(s);
    style.FontSizeBase = std::round(13.0f * s);
    style.FontScaleMain = 1.0f;
    if (ratio != 1.0f && std::isfinite(ratio) && ratio > 0) {
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
            if (w->Flags & ImGuiWindowFlags_ChildWindow) continue;
            w->SizeFull = ImVec2(std::floor(w->SizeFull.x * ratio), std::floor(w->SizeFull.y * ratio));
            w->Size = w->SizeFull;
        }
    }
}
