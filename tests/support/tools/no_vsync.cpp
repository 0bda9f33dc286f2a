// Preloaded (LD_PRELOAD) into a program by the tests of its frame pacing, with KYX_NO_VSYNC=FILE:
// the renderer's vertical sync is refused, as on a display without it; the program's clock
// (SDL_GetTicksNS, SDL_GetTicks, SDL_GetPerformanceCounter in ns) stands still but for the waits
// it asks for, which move it on and return at once: a delay (SDL_DelayNS, SDL_Delay) by its
// length, a wait for events (SDL_WaitEventTimeout) with none waiting by its whole time, or to
// the moment the next input event or the quit below comes, which it then finds. Each present
// appends "present NS" to FILE with the clock at that moment, each delay "wait NS", each wait
// for events "idle NS" with the time it waited, each input event pushed "event MS-in-NS". After
// KYX_NO_VSYNC_PRESENTS presents (default 12) a quit event ends the program the way its window's
// close does; with KYX_NO_VSYNC_QUIT_NS=T it comes at clock T instead. SDL's calls inside itself
// keep the real clock. Without KYX_NO_VSYNC everything passes straight to SDL.
// Slow frames and input: KYX_NO_VSYNC_PASS_NS moves the clock on by that much at each present,
// as a pass that takes that long to draw; KYX_NO_VSYNC_EVENTS names a file of input events, one a
// line, "MS move X Y", "MS down|up BUTTON X Y" (SDL's button numbers) or "MS keydown|keyup KEY
// [ctrl]" (SDL's key names), MS the clock in milliseconds when it happens: each is pushed at the
// first present the clock has reached it (or when a wait for events reaches it), stamped with its
// own time, for the next pass's poll.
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

Uint64 setting(char const* name, Uint64 otherwise) {
    char const* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : otherwise;
}

// The program's clock, from 1 s on (0 often means "never" to a program).
std::atomic<Uint64> g_clock{1000000000ull};
std::atomic<int> g_presents{0};
Uint64 g_next_event = 0;  // the clock of the next input event not pushed yet, 0 none (once read)
Uint64 g_quit_at = setting("KYX_NO_VSYNC_QUIT_NS", 0);  // 0 once pushed

void note(char const* what, Uint64 value) {
    if (std::FILE* f = std::fopen(log_path(), "a")) {
        std::fprintf(f, "%s %llu\n", what, static_cast<unsigned long long>(value));
        std::fclose(f);
    }
}

void push(SDL_Event& e) {
    static auto const own = sdl_own<bool (*)(SDL_Event*)>("SDL_PushEvent");
    own(&e);
}

void push_quit() {
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    push(quit);
}

void push_due_quit() {
    if (g_quit_at == 0 || g_quit_at > g_clock) return;
    g_quit_at = 0;
    push_quit();
}

void wait_for(Uint64 ns) {
    g_clock += ns;
    note("wait", ns);
    push_due_quit();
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
    static auto const windows = sdl_own<SDL_Window** (*)(int*)>("SDL_GetWindows");
    static auto const window_id = sdl_own<SDL_WindowID (*)(SDL_Window*)>("SDL_GetWindowID");
    static auto const release = sdl_own<void (*)(void*)>("SDL_free");
    static auto const key_from_name = sdl_own<SDL_Keycode (*)(char const*)>("SDL_GetKeyFromName");
    static auto const scancode = sdl_own<SDL_Scancode (*)(SDL_Keycode, SDL_Keymod*)>("SDL_GetScancodeFromKey");
    std::vector<Scripted> const& lines = script();
    g_next_event = next < lines.size() ? lines[next].at : 0;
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
        push(e);
        note("event", s.at);
    }
    g_next_event = next < lines.size() ? lines[next].at : 0;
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

bool SDL_WaitEventTimeout(SDL_Event* event, Sint32 ms) {
    static auto const own = sdl_own<bool (*)(SDL_Event*, Sint32)>("SDL_WaitEventTimeout");
    if (!log_path() || ms < 0) return own(event, ms);
    push_due_events();
    push_due_quit();
    if (own(event, 0)) return true;  // one waits already
    Uint64 const start = g_clock, until = start + Uint64(ms) * 1000000ull;
    Uint64 came = g_next_event && g_next_event <= until ? g_next_event : 0;
    if (g_quit_at && g_quit_at <= until && (!came || g_quit_at < came)) came = g_quit_at;
    if (came > g_clock) g_clock = came;
    if (!came) g_clock = until;
    note("idle", g_clock - start);
    if (!came) return false;
    push_due_events();
    push_due_quit();
    return own(event, 0);
}

bool SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto const own = sdl_own<bool (*)(SDL_Renderer*)>("SDL_RenderPresent");
    if (!log_path()) return own(renderer);
    note("present", g_clock);
    static int const last = int(setting("KYX_NO_VSYNC_PRESENTS", 12));
    static Uint64 const pass = setting("KYX_NO_VSYNC_PASS_NS", 0);
    g_clock += pass;
    push_due_events();
    push_due_quit();
    if (++g_presents == last && !setting("KYX_NO_VSYNC_QUIT_NS", 0)) push_quit();
    return own(renderer);
}

}  // extern "C"
