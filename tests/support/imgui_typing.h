// Typing a value into an ImGui number field as a user does: Ctrl+click on the field, select
// all, type, Enter. Header-only, for any program's headless test frames.
#pragma once

#include <imgui.h>

#include <functional>

namespace testsupport {

// `draw` runs one whole frame of the interface; `centre` is the field's centre on screen, as
// the last frame drew it. Draws a frame after each event.
inline void type_into_field(ImVec2 centre, std::function<void()> const& draw, char const* text) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(centre.x, centre.y);
    draw();
    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    draw();
    io.AddMouseButtonEvent(0, true);
    draw();
    io.AddMouseButtonEvent(0, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    draw();
    draw();
    io.AddKeyEvent(ImGuiMod_Ctrl, true);  // select all, in case the box kept the old text
    io.AddKeyEvent(ImGuiKey_A, true);
    draw();
    io.AddKeyEvent(ImGuiKey_A, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    draw();
    io.AddInputCharactersUTF8(text);
    draw();
    io.AddKeyEvent(ImGuiKey_Enter, true);
    draw();
    io.AddKeyEvent(ImGuiKey_Enter, false);
    draw();
    draw();
}

}  // namespace testsupport
