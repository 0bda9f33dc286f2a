// Preloaded (LD_PRELOAD) into a program by the tests of its frame pacing, with KYX_NO_VSYNC=FILE:
// the renderer's vertical sync is refused, as on a display without it; the program's clock
// (SDL_GetTicksNS, SDL_GetTicks, SDL_GetPerformanceCounter in ns) stands still but for the waits
// it asks for (SDL_DelayNS, SDL_Delay), which move it on and return at once; each present appends
// "present NS" to FILE with the clock at that moment; after KYX_NO_VSYNC_PRESENTS presents
// (default 12) a quit event ends the program the way its window's close does. SDL's calls inside
// itself keep the real clock. Without KYX_NO_VSYNC everything passes straight to SDL.
// Slow frames and input: KYX_NO_VSYNC_PASS_NS moves the clock on by that much at each present,
// as a pass that takes that long to draw; KYX_NO_VSYNC_EVENTS names a file of input events, one a
// line, "MS move X Y", "MS down|up BUTTON X Y" (SDL's button numbers) or "MS keydown|keyup KEY
// [ctrl]" (SDL's key names), MS the clock in milliseconds when it happens: each is pushed at the
// first present the clock has reached it, stamped with its own time, for the next pass's poll.
#include <SDL3/SDL.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

template <class F>
F sdl_own(char const* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

char const* log_path() {
    static char const* const path = std::getenv("KYX_NO_VSYNC");
    return path && *path ? path : nullptr;
}

// The program's clock, from 1 s on (0 often means "never" to a program).
std::atomic<Uint64> g_clock{1000000000ull};
std::atomic<int> g_presents{0};

void wait_for(Uint64 ns) {
    g_clock += ns;
    if (std::FILE* f = std::fopen(log_path(), "a")) {
        std::fprintf(f, "wait %llu\n", static_cast<unsigned long long>(ns));
        std::fclose(f);
    }
}

// One line of KYX_NO_VSYNC_EVENTS.
struct Scripted {
    Uint64 at = 0;  // ns
    std::string kind, key;
    int button = 0;
    float x = 0, y = 0;
    bool ctrl = false;
};

std::vector<Scripted> const& script() {
    static std::vector<Scripted> const lines = [] {
        std::vector<Scripted> out;
        char const* path = std::getenv("KYX_NO_VSYNC_EVENTS");
        std::ifstream in(path ? path : "");
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            Scripted e;
            double ms = 0;
            if (!(words >> ms >> e.kind)) continue;
            e.at = static_cast<Uint64>(ms * 1e6);
            if (e.kind == "move") words >> e.x >> e.y;
            else if (e.kind == "down" || e.kind == "up") words >> e.button >> e.x >> e.y;
            else {
                std::string mod;
                words >> e.key >> mod;
                e.ctrl = mod == "ctrl";
            }
            out.push_back(e);
        }
        return out;
    }();
    return lines;
}

// Pushes the scripted events the clock has reached, to the program's first window.
void push_due_events() {
    static size_t next = 0;
    static auto const push = sdl_own<bool (*)(SDL_Event*)>("SDL_PushEvent");
    static auto const windows = sdl_own<SDL_Window** (*)(int*)>("SDL_GetWindows");
    static auto const window_id = sdl_own<SDL_WindowID (*)(SDL_Window*)>("SDL_GetWindowID");
    static auto const release = sdl_own<void (*)(void*)>("SDL_free");
    static auto const key_from_name = sdl_own<SDL_Keycode (*)(char const*)>("SDL_GetKeyFromName");
    static auto const scancode = sdl_own<SDL_Scancode (*)(SDL_Keycode, SDL_Keymod*)>("SDL_GetScancodeFromKey");
    std::vector<Scripted> const& lines = script();
    if (next >= lines.size() || lines[next].at > g_clock) return;
    SDL_WindowID id = 0;
    if (SDL_Window** list = windows(nullptr)) {
        if (list[0]) id = window_id(list[0]);
        release(list);
    }
    for (; next < lines.size() && lines[next].at <= g_clock; ++next) {
        Scripted const& s = lines[next];
        SDL_Event e{};
        if (s.kind == "move") {
            e.type = SDL_EVENT_MOUSE_MOTION;
            e.motion.windowID = id;
            e.motion.x = s.x;
            e.motion.y = s.y;
        } else if (s.kind == "down" || s.kind == "up") {
            e.type = s.kind == "down" ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
            e.button.windowID = id;
            e.button.button = static_cast<Uint8>(s.button);
            e.button.down = s.kind == "down";
            e.button.clicks = 1;
            e.button.x = s.x;
            e.button.y = s.y;
        } else {
            e.type = s.kind == "keydown" ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
            e.key.windowID = id;
            e.key.key = key_from_name(s.key.c_str());
            e.key.scancode = scancode(e.key.key, nullptr);
            e.key.mod = s.ctrl ? SDL_KMOD_LCTRL : SDL_KMOD_NONE;
            e.key.down = s.kind == "keydown";
        }
        e.common.timestamp = s.at;
        push(&e);
    }
}

}  // namespace

extern "C" {

bool SDL_SetRenderVSync(SDL_Renderer* renderer, int vsync) {
    if (log_path() && vsync != 0) {
        static auto const set_error = sdl_own<bool (*)(char const*, ...)>("SDL_SetError");
        return set_error("%s", "no vertical sync on this display");
    }
    static auto const own = sdl_own<bool (*)(SDL_Renderer*, int)>("SDL_SetRenderVSync");
    return own(renderer, vsync);
}

Uint64 SDL_GetTicksNS(void) {
    if (log_path()) return g_clock;
    static auto const own = sdl_own<Uint64 (*)()>("SDL_GetTicksNS");
    return own();
}

Uint64 SDL_GetTicks(void) {
    if (log_path()) return g_clock / 1000000ull;
    static auto const own = sdl_own<Uint64 (*)()>("SDL_GetTicks");
    return own();
}

void SDL_DelayNS(Uint64 ns) {
    if (log_path()) return wait_for(ns);
    static auto const own = sdl_own<void (*)(Uint64)>("SDL_DelayNS");
    own(ns);
}

Uint64 SDL_GetPerformanceCounter(void) {
    if (log_path()) return g_clock;
    static auto const own = sdl_own<Uint64 (*)()>("SDL_GetPerformanceCounter");
    return own();
}

Uint64 SDL_GetPerformanceFrequency(void) {
    if (log_path()) return 1000000000ull;
    static auto const own = sdl_own<Uint64 (*)()>("SDL_GetPerformanceFrequency");
    return own();
}

void SDL_Delay(Uint32 ms) {
    if (log_path()) return wait_for(Uint64(ms) * 1000000ull);
    static auto const own = sdl_own<void (*)(Uint32)>("SDL_Delay");
    own(ms);
}

bool SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto const own = sdl_own<bool (*)(SDL_Renderer*)>("SDL_RenderPresent");
    if (!log_path()) return own(renderer);
    if (std::FILE* f = std::fopen(log_path(), "a")) {
        std::fprintf(f, "present %llu\n", static_cast<unsigned long long>(g_clock.load()));
        std::fclose(f);
    }
    static int const last = [] {
        char const* n = std::getenv("KYX_NO_VSYNC_PRESENTS");
        return n ? std::atoi(n) : 12;
    }();
    static Uint64 const pass = [] {
        char const* n = std::getenv("KYX_NO_VSYNC_PASS_NS");
        return n ? std::strtoull(n, nullptr, 10) : 0ull;
    }();
    g_clock += pass;
    push_due_events();
    if (++g_presents == last) {
        SDL_Event quit{};
        quit.type = SDL_EVENT_QUIT;
        static auto const push = sdl_own<bool (*)(SDL_Event*)>("SDL_PushEvent");
        push(&quit);
    }
    return own(renderer);
}

}  // extern "C"
