#include "game/settings_file.h"

#include "board/readfile.h"
#include "board/replacefile.h"

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>

namespace {

// The largest layout file read: far more than any layout of the programs' windows.
constexpr size_t MAX_LAYOUT = 1 << 20;

SettingsRead refuse(std::string const& path, char const* reason) {
    SDL_Log("%s: not read (%s); the defaults are used", path.c_str(), reason);
    return SettingsRead::refused;
}

// The owner of the context hooks that save the layout file.
constexpr ImGuiID LAYOUT_HOOK_OWNER = 0x4C61794F;

// Saves the layout when the library asks for it (a window moved some seconds ago) and when the
// context ends; `UserData` is the hooks' own copy of the layout file's path, freed at the end.
void save_layout(ImGuiContext*, ImGuiContextHook* hook) {
    ImGuiIO& io = ImGui::GetIO();
    auto* path = static_cast<std::string*>(hook->UserData);
    bool const end = hook->Type == ImGuiContextHookType_Shutdown;
    if (end || io.WantSaveIniSettings) {
        io.WantSaveIniSettings = false;
        size_t size = 0;
        char const* text = ImGui::SaveIniSettingsToMemory(&size);
        write_settings_file(*path, text, size);
    }
    if (end) {
        delete path;
        hook->UserData = nullptr;
    }
}

}  // namespace

SettingsRead read_settings_file(std::string const& path, size_t max, std::string& out) {
    out.clear();
    // Any size: only as much as the limit is read, from the start.
    UserFile file;
    std::string reason;
    if (!file.open(path, UINT64_MAX, reason))
        return file.failure() == ReadFailure::missing ? SettingsRead::missing : refuse(path, reason.c_str());
    out.resize(std::min<u64>(max, file.size()));
    size_t got = 0;
    if (!file.read_at(0, out.data(), out.size(), got, reason)) {
        out.clear();
        return refuse(path, reason.c_str());
    }
    out.resize(got);
    return SettingsRead::read;
}

void use_layout_file(std::string const& path) {
    std::string text;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    g.IO.IniFilename = nullptr;
    for (ImGuiContextHook& h : g.Hooks) {
        if (h.Owner != LAYOUT_HOOK_OWNER || h.Type == ImGuiContextHookType_PendingRemoval_) continue;
        if (h.Type == ImGuiContextHookType_Shutdown) delete static_cast<std::string*>(h.UserData);
        ImGui::RemoveContextHook(&g, h.HookId);
    }
    if (read_settings_file(path, MAX_LAYOUT, text) == SettingsRead::refused) return;
    // Marks the layout as loaded (also when there was no file), so that the library never opens
    // the path to read it.
    ImGui::LoadIniSettingsFromMemory(text.c_str(), text.size());
    auto* copy = new std::string(path);
    for (ImGuiContextHookType type : {ImGuiContextHookType_NewFramePost, ImGuiContextHookType_Shutdown}) {
        ImGuiContextHook hook;
        hook.Type = type;
        hook.Owner = LAYOUT_HOOK_OWNER;
        hook.Callback = save_layout;
        hook.UserData = copy;
        ImGui::AddContextHook(&g, &hook);
    }
}

bool write_settings_file(std::string const& path, void const* data, size_t size, std::string* err) {
    std::string message;
    if (replace_file(path, data, size, message)) return true;
    SDL_Log("%s", message.c_str());
    if (err) *err = message;
    return false;
}
