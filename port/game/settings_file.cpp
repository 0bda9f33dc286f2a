#include "game/settings_file.h"

#include "board/readfile.h"

#include <SDL3/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>

namespace {

// The largest layout file read: far more than any layout of the programs' windows.
constexpr size_t MAX_LAYOUT = 1 << 20;

SettingsRead refuse(std::string const& path, char const* reason) {
    SDL_Log("%s: not read (%s); the defaults are used", path.c_str(), reason);
    return SettingsRead::refused;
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
    out.resize(file.read_at(0, out.data(), out.size()));
    return SettingsRead::read;
}

void use_layout_file(std::string const& path) {
    std::string text;
    ImGuiIO& io = ImGui::GetIO();
    if (read_settings_file(path, MAX_LAYOUT, text) == SettingsRead::refused) {
        io.IniFilename = nullptr;
        return;
    }
    io.IniFilename = path.c_str();
    // Marks the layout as loaded (also when there was no file), so that the library never opens
    // the path to read it.
    ImGui::LoadIniSettingsFromMemory(text.c_str(), text.size());
}
