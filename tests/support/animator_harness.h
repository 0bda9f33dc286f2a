// The animation editor in a real window on SDL's dummy video driver: frames run through the
// editor's own loop pass, input is queued as ImGui events before a frame, and the rendered
// pixels are read back. Header-only, so only the suites that use it link the editor.
#pragma once

#include "animator/animator.h"
#include "support/files.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace animtest {

class AnimatorHarness {
public:
    // A w by h window; the settings folder is a fresh temporary folder, read before the
    // window opens when `settings` (the text of animator.cfg) is given.
    explicit AnimatorHarness(int w = 1280, int h = 800, std::string const& settings = "") {
        anim::set_up_process();  // as the program starts
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "SDL_VIDEODRIVER", "dummy", true);
        ok = SDL_Init(SDL_INIT_VIDEO);
        EXPECT_TRUE(ok) << SDL_GetError();
        if (!ok) return;
        app.settings_dir = dir.path() + "/";
        if (!settings.empty()) {
            testsupport::write_text(app.settings_dir + "animator.cfg", settings);
            app.load_settings();
        }
        app.test_run = true;
        ok = app.init_window(w, h, true);
        EXPECT_TRUE(ok) << SDL_GetError();
        if (!ok) return;
        SDL_SetRenderVSync(app.renderer, 0);  // frames as fast as they are made
        app.init_imgui(true);
        anim::Options none;
        app.start(none);
        frames(2);
    }
    ~AnimatorHarness() {
        if (app.window) {
            app.shutdown();
            app.close_window();
        }
        SDL_Quit();
    }
    AnimatorHarness(AnimatorHarness const&) = delete;
    AnimatorHarness& operator=(AnimatorHarness const&) = delete;

    // Runs n passes of the editor's frame loop; false once the loop asked to end.
    bool frames(int n = 1) {
        bool going = true;
        for (int i = 0; i < n; ++i) going = app.loop_pass(loop) && going;
        return going;
    }
    // One frame of the editor's own work, laid out but neither drawn nor presented.
    void undrawn_frame() {
        ImGui_ImplSDLRenderer3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        ImGui::NewFrame();
        app.frame();
        ImGui::Render();
    }
    // One frame in which `before` draws its own widgets ahead of the editor's frame; with
    // `shot` the drawn pixels are read back before they are presented.
    void frame_with(std::function<void()> const& before, std::vector<u32>* shot = nullptr, int* w = nullptr,
                    int* h = nullptr) {
        ImGui_ImplSDLRenderer3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        ImGui::NewFrame();
        if (before) before();
        app.frame();
        ImGui::Render();
        SDL_SetRenderDrawColor(app.renderer, 24, 26, 30, 255);
        SDL_RenderClear(app.renderer);
        ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), app.renderer);
        if (shot) *shot = read_pixels(w, h);
        SDL_RenderPresent(app.renderer);
    }

    // Modifiers held for the next key events: any of ImGuiMod_Ctrl, _Shift, _Alt, _Super.
    static void mods(int m, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        for (int mod : {int(ImGuiMod_Ctrl), int(ImGuiMod_Shift), int(ImGuiMod_Alt), int(ImGuiMod_Super)})
            if (m & mod) io.AddKeyEvent(ImGuiKey(mod), down);
    }
    // Presses key (with modifiers) in one frame and releases it in the next.
    void press(ImGuiKey key, int m = 0) {
        ImGuiIO& io = ImGui::GetIO();
        mods(m, true);
        io.AddKeyEvent(key, true);
        frames(1);
        io.AddKeyEvent(key, false);
        mods(m, false);
        frames(1);
    }
    void mouse_move(float x, float y) { ImGui::GetIO().AddMousePosEvent(x, y); }
    void mouse_button(int b, bool down) { ImGui::GetIO().AddMouseButtonEvent(b, down); }
    // A click of `button` (0 the left) at (x, y): `settle` frames after the move, the press and
    // the release each.
    void click(float x, float y, int settle = 1, int button = 0) {
        mouse_move(x, y);
        frames(settle);
        mouse_button(button, true);
        frames(settle);
        mouse_button(button, false);
        frames(settle);
    }

    // A click and a key press as the window reports them, through SDL's event queue to the
    // editor's loop: `settle` frames after the move, the press and the release each.
    void sdl_click(float x, float y, int settle = 1) {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_MOTION;
        e.motion.windowID = SDL_GetWindowID(app.window);
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        frames(settle);
        for (bool down : {true, false}) {
            SDL_Event b{};
            b.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
            b.button.windowID = SDL_GetWindowID(app.window);
            b.button.button = SDL_BUTTON_LEFT;
            b.button.down = down;
            b.button.clicks = 1;
            b.button.x = x;
            b.button.y = y;
            SDL_PushEvent(&b);
            frames(settle);
        }
    }
    void sdl_key(SDL_Keycode key, SDL_Scancode code, SDL_Keymod mod = SDL_KMOD_NONE) {
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
            e.key.windowID = SDL_GetWindowID(app.window);
            e.key.key = key;
            e.key.scancode = code;
            e.key.mod = mod;
            e.key.down = down;
            SDL_PushEvent(&e);
            frames(1);
        }
    }
    // The centre of an item the editor noted in its last frame (App::note_item).
    ImVec2 centre(std::string const& key) const {
        auto it = app.ui_items.find(key);
        if (it == app.ui_items.end()) return ImVec2(-1, -1);
        return ImVec2((it->second[0] + it->second[2]) / 2, (it->second[1] + it->second[3]) / 2);
    }

    // One more frame, read back as RGBA words (R in the low byte), row-major.
    std::vector<u32> pixels(int* w = nullptr, int* h = nullptr) {
        std::vector<u32> out;
        frame_with(nullptr, &out, w, h);
        return out;
    }

private:
    std::vector<u32> read_pixels(int* w, int* h) {
        std::vector<u32> out;
        SDL_Surface* s = SDL_RenderReadPixels(app.renderer, nullptr);
        if (!s) return out;
        SDL_Surface* c = SDL_ConvertSurface(s, SDL_PIXELFORMAT_RGBA32);
        SDL_DestroySurface(s);
        if (!c) return out;
        out.resize(size_t(c->w) * size_t(c->h));
        for (int y = 0; y < c->h; ++y)
            std::memcpy(&out[size_t(y) * size_t(c->w)], static_cast<u8 const*>(c->pixels) + size_t(y) * size_t(c->pitch),
                        size_t(c->w) * 4);
        if (w) *w = c->w;
        if (h) *h = c->h;
        SDL_DestroySurface(c);
        return out;
    }

public:
    testsupport::TempDir dir;
    anim::App app;
    anim::App::FrameLoop loop;
    bool ok = false;
};

}  // namespace animtest
