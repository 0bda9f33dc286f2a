#include "game/settings_file.h"

#include <SDL3/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return SettingsRead::missing;
        return refuse(path, std::strerror(errno));
    }
    struct stat st;
    char const* problem = ::fstat(fd, &st) != 0 ? std::strerror(errno) : !S_ISREG(st.st_mode) ? "not a regular file" : nullptr;
    if (problem) {
        ::close(fd);
        return refuse(path, problem);
    }
    // As much as the file holds, up to the limit: what it costs follows its own size.
    size_t const want = std::min(max, static_cast<size_t>(st.st_size));
    out.resize(want);
    size_t got = 0;
    while (got < want) {
        ssize_t n = ::read(fd, out.data() + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            out.clear();
            return refuse(path, std::strerror(error));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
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
