// Preloaded (LD_PRELOAD) into a program by the tests of its frame pacing, with KYX_NO_VSYNC=FILE:
// the renderer's vertical sync is refused, as on a display without it; the program's clock
// (SDL_GetTicksNS, SDL_GetTicks) stands still but for the waits it asks for, which move it on and
// return at once: a delay (SDL_DelayNS, SDL_Delay) by its length, a wait for events
// (SDL_WaitEventTimeout) with none waiting by its whole time, or to the moment the input below
// comes. Each present appends "present NS" to FILE with the clock at that moment, each delay
// "wait NS", each wait for events "idle NS" with the time it waited. Optional settings:
//   KYX_NO_VSYNC_PRESENTS=N  after N presents (default 12) a quit event ends the program, the way
//                            its window's close does
//   KYX_NO_VSYNC_QUIT_NS=T   the quit event comes at clock T instead
//   KYX_NO_VSYNC_WORK_NS=W   each present costs W of the clock, as drawing takes time
//   KYX_NO_VSYNC_INPUT_NS=T  at clock T the mouse moves over the window (logged "input T")
// SDL's calls inside itself keep the real clock. Without KYX_NO_VSYNC everything passes
// straight to SDL.
#include <SDL3/SDL.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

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

void push_motion() {
    SDL_Event move{};
    move.type = SDL_EVENT_MOUSE_MOTION;
    int n = 0;
    if (SDL_Window** windows = SDL_GetWindows(&n)) {
        if (n > 0) move.motion.windowID = SDL_GetWindowID(windows[0]);
        SDL_free(windows);
    }
    move.motion.x = move.motion.y = 20;
    move.motion.xrel = 1;
    push(move);
}

// The events due by clock `until`, the earliest first; the time of the first one delivered, 0
// when none was due.
Uint64 deliver_until(Uint64 until) {
    static Uint64 input = setting("KYX_NO_VSYNC_INPUT_NS", 0), quit = setting("KYX_NO_VSYNC_QUIT_NS", 0);
    Uint64 first = 0;
    for (;;) {
        Uint64 const next = input && (!quit || input <= quit) ? input : quit;
        if (!next || next > until) return first;
        if (!first) first = next;
        if (next == input) {
            note("input", input);
            push_motion();
            input = 0;
        } else {
            push_quit();
            quit = 0;
        }
    }
}

void delay(Uint64 ns) {
    g_clock += ns;
    note("wait", ns);
    deliver_until(g_clock);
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
    if (log_path()) return delay(ns);
    static auto const own = sdl_own<void (*)(Uint64)>("SDL_DelayNS");
    own(ns);
}

void SDL_Delay(Uint32 ms) {
    if (log_path()) return delay(Uint64(ms) * 1000000ull);
    static auto const own = sdl_own<void (*)(Uint32)>("SDL_Delay");
    own(ms);
}

bool SDL_WaitEventTimeout(SDL_Event* event, Sint32 ms) {
    static auto const own = sdl_own<bool (*)(SDL_Event*, Sint32)>("SDL_WaitEventTimeout");
    if (!log_path() || ms < 0) return own(event, ms);
    if (own(event, 0)) return true;  // one waits already
    Uint64 const start = g_clock, until = start + Uint64(ms) * 1000000ull;
    Uint64 const came = deliver_until(until);
    g_clock = came ? came : until;
    note("idle", g_clock - start);
    return came ? own(event, 0) : false;
}

bool SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto const own = sdl_own<bool (*)(SDL_Renderer*)>("SDL_RenderPresent");
    if (!log_path()) return own(renderer);
    static Uint64 const work = setting("KYX_NO_VSYNC_WORK_NS", 0);
    g_clock += work;
    note("present", g_clock);
    static int const last = int(setting("KYX_NO_VSYNC_PRESENTS", 12));
    if (++g_presents == last && !setting("KYX_NO_VSYNC_QUIT_NS", 0)) push_quit();
    return own(renderer);
}

}  // extern "C"
