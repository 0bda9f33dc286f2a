// Preloaded (LD_PRELOAD) into a program by the tests of its frame pacing, with KYX_NO_VSYNC=FILE:
// the renderer's vertical sync is refused, as on a display without it; the program's clock
// (SDL_GetTicksNS, SDL_GetTicks) stands still but for the waits it asks for (SDL_DelayNS,
// SDL_Delay), which move it on and return at once; each present appends "present NS" to FILE
// with the clock at that moment; after KYX_NO_VSYNC_PRESENTS presents (default 12) a quit event
// ends the program the way its window's close does. SDL's calls inside itself keep the real
// clock. Without KYX_NO_VSYNC everything passes straight to SDL.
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
    if (++g_presents == last) {
        SDL_Event quit{};
        quit.type = SDL_EVENT_QUIT;
        static auto const push = sdl_own<bool (*)(SDL_Event*)>("SDL_PushEvent");
        push(&quit);
    }
    return own(renderer);
}

}  // extern "C"
