#include "game/enter_fields.h"

#include "game/number_fields.h"

#include <imgui_internal.h>

namespace {

// The one field being typed in (ImGui has one active item at a time) and what it holds.
struct Typing {
    ImGuiContext* context = nullptr;
    ImGuiID key = 0;
    double value = 0;
};
Typing g_typing;

template <typename T, typename Draw>
bool enter_field(char const* label, T* v, Draw draw) {
    ImGuiID const key = ImGui::GetID(label);
    bool const mine = g_typing.context == ImGui::GetCurrentContext() && g_typing.key == key;
    T shown = mine ? static_cast<T>(g_typing.value) : *v;
    bool const changed = draw(&shown);
    // A number input with step buttons is a group: its item is then the part that is active.
    bool const typing = ImGui::IsItemActive() && ImGui::GetInputTextState(ImGui::GetItemID()) != nullptr;
    if (typing) {
        g_typing = {ImGui::GetCurrentContext(), key, static_cast<double>(shown)};
        return false;
    }
    if (mine) {
        g_typing = {};
        bool const enter = ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false);
        if (!enter || shown == *v) return false;
    } else if (!changed) {
        return false;
    }
    *v = shown;
    return true;
}

}  // namespace

bool enter_int(char const* label, int* v, int min, int max, int step, int step_fast, ImGuiInputTextFlags flags) {
    return enter_field(label, v, [&](int* shown) { return input_int(label, shown, min, max, step, step_fast, flags); });
}

bool enter_double(char const* label, double* v, double min, double max, char const* format) {
    return enter_field(label, v, [&](double* shown) { return input_double(label, shown, min, max, 0, 0, format); });
}
