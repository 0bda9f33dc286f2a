// Typing a value into an ImGui number field as a user does: Ctrl+click on the field, select
// all, type, Enter; finding a field a program draws by its place in the ID stack; reading the
// text a field shows. Header-only, for any program's headless test frames.
#pragma once

#include "support/imgui_fit.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace testsupport {

// `draw` runs one whole frame of the interface; `centre` is the field's centre on screen, as
// the last frame drew it. Draws a frame after each event. Leaves the field being edited, with
// `text` typed in place of what it held.
inline void type_text_into_field(ImVec2 centre, std::function<void()> const& draw, char const* text) {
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
}

// The same, then Enter.
inline void type_into_field(ImVec2 centre, std::function<void()> const& draw, char const* text) {
    type_text_into_field(centre, draw, text);
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(ImGuiKey_Enter, true);
    draw();
    io.AddKeyEvent(ImGuiKey_Enter, false);
    draw();
    draw();
}

// One step of an ID path: a string as ImGui hashes labels and PushID(string), or an int pushed
// with PushID(int).
struct IdStep {
    IdStep(char const* s) : text(s) {}
    IdStep(int n) : number(n) {}
    char const* text = nullptr;
    int number = 0;
};

// The ID of the item reached from `window` through `path`: the IDs pushed inside the window
// (a tab bar, its tab, PushID), then the item's label. An input box with step buttons has the
// ID of its label.
inline ImGuiID item_id(ImGuiWindow* window, std::initializer_list<IdStep> path) {
    ImGuiID id = window->ID;
    for (IdStep const& s : path) id = s.text ? ImHashStr(s.text, 0, id) : ImHashData(&s.number, sizeof s.number, id);
    return id;
}

// The window named `name`, or the child region "Parent/child" (names_window).
inline ImGuiWindow* find_window(std::string const& name) {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (names_window(w->Name, name)) return w;
    return nullptr;
}

// The screen rectangle of item `id` of `window` as the frame `draw` shows it: the item is given
// the keyboard focus, which makes ImGui note its place. False when the frame does not draw it.
// Items of a menu bar lie in its own layer, ImGuiNavLayer_Menu.
inline bool item_rect(ImGuiWindow* window, ImGuiID id, std::function<void()> const& draw, ImRect& out,
                      ImGuiNavLayer layer = ImGuiNavLayer_Main) {
    ImGui::SetFocusID(id, window);
    draw();
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.NavId != id || !g.NavIdIsAlive) return false;
    out = ImGui::WindowRectRelToAbs(window, window->NavRectRel[layer]);
    return true;
}

// The text the field at `centre` shows, as a Ctrl+click opens it for typing; Escape then leaves
// the field as it was.
inline std::string field_text(ImVec2 centre, std::function<void()> const& draw) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(centre.x, centre.y);
    draw();
    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddMouseButtonEvent(0, true);
    draw();
    io.AddMouseButtonEvent(0, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    draw();
    ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetActiveID());
    std::string text = state ? std::string(state->TextA.Data, static_cast<size_t>(state->TextLen)) : "(no text field)";
    io.AddKeyEvent(ImGuiKey_Escape, true);
    draw();
    io.AddKeyEvent(ImGuiKey_Escape, false);
    draw();
    return text;
}

}  // namespace testsupport
