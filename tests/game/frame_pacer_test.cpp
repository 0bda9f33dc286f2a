// The shared frame pacer's deadlines on a made-up clock, its period for a display, and what an
// idle pass draws.
#include "game/frame_pacer.h"

#include "imgui_support.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include <dlfcn.h>

namespace {

// While armed, SDL's clock is g_now and a wait for events finds none and moves it by its whole
// time. Armed by one test at a time on the main thread.
std::atomic<bool> g_armed{false};
u64 g_now = 0;

template <class F>
F sdl_own(char const* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// The stand-ins, found before SDL's own by every call of the test program (SDL's calls inside
// itself do not go through them); each passes straight to SDL while nothing is armed.
extern "C" {

Uint64 SDL_GetTicksNS(void) {
    if (g_armed) return g_now;
    static auto const own = sdl_own<Uint64 (*)()>("SDL_GetTicksNS");
    return own();
}

bool SDL_WaitEventTimeout(SDL_Event* event, Sint32 ms) {
    if (g_armed) {
        g_now += u64(ms) * 1000000;
        return false;
    }
    static auto const own = sdl_own<bool (*)(SDL_Event*, Sint32)>("SDL_WaitEventTimeout");
    return own(event, ms);
}

}  // extern "C"

namespace {

// The first pass starts the count, a pass that ran late is followed by shorter waits until they
// are on time, a stall of more than 8 periods starts the count afresh.
TEST(FramePacer, HoldsPassesToTheFramePeriod) {
    u64 const F = 16640000, ms = 1000000, t = 5000 * ms;  // the game's frame period
    struct Step {
        u64 now, wait;
    } const steps[] = {
        {t, 0},                               // the first pass: the next one is due at once
        {t + 4 * ms, F - 4 * ms},             // a pass of 4 ms waits for the rest of its period
        {t + 2 * F + 3 * ms, 0},              // 3 ms late: no wait
        {t + 2 * F + 8 * ms, F - 8 * ms},     // and the next catches up
        {t + 3 * F + 1000 * ms, 0},           // a stall of a second
        {t + 3 * F + 1002 * ms, F - 2 * ms},  // counts from where it ended
    };
    FramePacer pacer;
    for (Step const& s : steps) EXPECT_EQ(pacer.wait(s.now), s.wait) << (s.now - t) / ms;
}

// The passes keep the game's frame period, or a display's refresh where that is quicker.
TEST(FramePacer, PeriodOfADisplay) {
    struct Row {
        float hz;
        u64 period;
    } const rows[] = {{0, 16640000}, {NAN, 16640000}, {30, 16640000}, {59.94f, 16640000}, {60, 16640000},
                      {75, 13333333}, {144, 6944444}};
    for (Row const& r : rows) EXPECT_EQ(FramePacer::period_for(r.hz), r.period) << r.hz;
}

// Left alone, a pass waits for events and draws only when its picture differs from the one drawn
// last, or a texture waits for the renderer; a busy pass always draws.
TEST(FramePacer, AnIdlePassDrawsWhatChanged) {
    gametest::HeadlessImGui ui;
    struct Step {
        char const* name;
        bool busy;
        char const* text;  // what the frame shows
        bool texture_waits;
        bool idle, drawn;
    } const steps[] = {
        {"start", false, "a", false, false, true},
        {"settling", true, "a", false, false, true},  // a window takes a few frames to fit its contents
        {"settled", true, "a", false, false, true},
        {"left alone", false, "a", false, true, true},  // the first idle pass: what was drawn is not known
        {"nothing new", false, "a", false, true, false},
        {"changed", false, "b", false, true, true},
        {"nothing new again", false, "b", false, true, false},
        {"a texture waits", false, "b", true, true, true},
        {"busy", true, "b", false, false, true},
    };
    FramePacer pacer;
    g_now = 5000000000;
    g_armed = true;
    for (Step const& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.idle) g_now += FramePacer::SETTLE_NS;
        pacer.await(s.busy);
        EXPECT_EQ(pacer.idle(), s.idle);
        ui.frame([&] {
            ImGui::Begin("w");
            ImGui::TextUnformatted(s.text);
            ImGui::End();
        });
        ImVector<ImTextureData*>& textures = ImGui::GetPlatformIO().Textures;
        for (ImTextureData* t : textures) {  // as a renderer takes them
            if (t->Status == ImTextureStatus_WantCreate) t->SetTexID(ImTextureID(1));
            t->SetStatus(ImTextureStatus_OK);
        }
        if (s.texture_waits) textures[0]->SetStatus(ImTextureStatus_WantUpdates);
        EXPECT_EQ(pacer.draw_needed(ImGui::GetDrawData()), s.drawn);
        textures[0]->SetStatus(ImTextureStatus_OK);
    }
    g_armed = false;
}

}  // namespace
