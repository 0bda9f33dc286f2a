// The interactive loop around the interface: its frame pacing where the renderer has no vertical
// sync, and the order of its shutdown. The loop runs on SDL's dummy drivers.
#include "tracker/tracker.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <dlfcn.h>

using namespace trackerkyx;
using testsupport::TempDir;

namespace {

// How the renderer answers a request for vertical sync: as SDL does; refused, as by a display
// driver that has none; or granted without SDL's own pace, as by a display whose presents return
// at once (a virtual X server). While recording, the sleeps the program asks of SDL are listed.
// Both are armed by one test at a time on the main thread.
enum class Vsync { sdl, refused, not_held };
std::atomic<Vsync> g_vsync{Vsync::sdl};
std::atomic<bool> g_record_sleeps{false};
std::vector<u64> g_sleeps;

template <class F>
F sdl_own(char const* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// The stand-ins, found before SDL's own by every call of the test program (SDL's calls inside
// itself do not go through them); each passes straight to SDL while nothing is armed.
extern "C" {

bool SDL_SetRenderVSync(SDL_Renderer* renderer, int vsync) {
    if (g_vsync == Vsync::refused) return SDL_SetError("no vertical sync on this display");
    if (g_vsync == Vsync::not_held) return true;
    static auto const own = sdl_own<bool (*)(SDL_Renderer*, int)>("SDL_SetRenderVSync");
    return own(renderer, vsync);
}

void SDL_DelayNS(Uint64 ns) {
    if (g_record_sleeps) g_sleeps.push_back(ns);
    static auto const own = sdl_own<void (*)(Uint64)>("SDL_DelayNS");
    own(ns);
}

}  // extern "C"

namespace {

// The program's settings folder in a home of its own.
struct WindowRun : ::testing::Test {
    TempDir home;
    std::string old_home;
    WindowRun() {
        if (char const* h = std::getenv("HOME")) old_home = h;
        setenv("HOME", home.path().c_str(), 1);
        unsetenv("XDG_DATA_HOME");
    }
    ~WindowRun() override { setenv("HOME", old_home.c_str(), 1); }
    Options options(std::vector<std::string> args) {
        std::vector<char const*> argv{"trackerkyx"};
        for (auto const& a : args) argv.push_back(a.c_str());
        return parse_options(int(argv.size()), argv.data());
    }
};

}  // namespace

// Whether the renderer refused vertical sync or granted it and then did not hold the presents,
// the loop paces itself: every pass ends by waiting for its time, at most one frame period
// (16,640,000 ns).
TEST_F(WindowRun, PassesPaceThemselvesWhereThePresentsAreNotHeld) {
    for (Vsync vsync : {Vsync::refused, Vsync::not_held}) {
        SCOPED_TRACE(int(vsync));
        g_vsync = vsync;
        Interactive run(options({"--demo", "--play"}));
        bool const started = run.start();
        g_vsync = Vsync::sdl;
        ASSERT_TRUE(started);
        g_sleeps.clear();
        g_record_sleeps = true;
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(run.pass());
        g_record_sleeps = false;
        EXPECT_EQ(g_sleeps.size(), 6u);
        for (u64 ns : g_sleeps) EXPECT_LE(ns, 16640000u);
        run.shutdown();
    }
}

// Shutting down stops a running WAV export before anything else: an export that went on while
// the settings were saved could finish and leave its file after the user quit. The export here
// only watches: it notes whether the settings file stood when it was told to stop.
TEST_F(WindowRun, ShutdownStopsAnExportBeforeSavingTheSettings) {
    Interactive run(options({}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    std::string const settings = a.settings_dir + "tracker.cfg";
    ASSERT_FALSE(std::filesystem::exists(settings));
    auto stopped_after_settings = std::make_shared<std::atomic<int>>(-1);
    auto job = std::make_unique<ExportJob>();
    ExportJob* j = job.get();
    j->thread = std::thread([j, settings, stopped_after_settings] {
        while (!j->cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        *stopped_after_settings = std::filesystem::exists(settings) ? 1 : 0;
    });
    a.export_job = std::move(job);
    run.shutdown();
    EXPECT_EQ(*stopped_after_settings, 0);
    EXPECT_TRUE(std::filesystem::exists(settings));  // the settings were saved, after it
}
