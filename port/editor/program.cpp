// The level editor program: start-up, the main loop and shut-down.
#include "editor/editor.h"

#include "game/frame_pacer.h"
#include "game/icon.h"
#include "game/key_routing.h"
#include "game/mouse_clicks.h"
#include "game/romsetup.h"
#include "game/screenshot.h"

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int editor_main(int argc, char** argv);

namespace {

// In a box and on standard error, which is all there is without a display.
void load_error(std::string const& rom_dir, std::string const& err) {
    std::fprintf(stderr, "Could not load the levels from the ROM files in %s: %s\n", rom_dir.c_str(), err.c_str());
    std::string text = "Could not load the levels from the ROM files in\n" + rom_dir + "\n\n" + err +
                       "\n\nPut the Kyxride ROM files in the Game folder next to the editor.";
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "kyxedit", text.c_str(), nullptr);
}

// The Ctrl+S that opens the Save mod popup in the frame that reads it: no capture runs and no
// field has the keys, as that frame's io.WantTextInput will say. Between frames ImGui's flag is
// still the last frame's, set also for a field that let the keys go in that frame. What is typed
// after it waits for the popup's name field (game/key_routing.h).
bool opens_save_popup(Editor const& ed, SDL_Event const& e) {
    ImGuiContext const* g = ImGui::GetCurrentContext();
    return e.type == SDL_EVENT_KEY_DOWN && !e.key.repeat && e.key.key == SDLK_S && (e.key.mod & SDL_KMOD_CTRL) &&
           !ed.capturing && g && g->WantTextInputNextFrame != 1;
}

}  // namespace

int editor_main(int argc, char** argv) {
    EditorOptions opt = parse_options(argc, argv);
    if (opt.capture_test) return run_capture_test(find_rom_dir(opt.roms), stdout, stderr);

    if (!SDL_Init(SDL_INIT_VIDEO)) {
        SDL_Log("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    static Editor ed;
    ed.rom_dir = find_rom_dir(opt.roms);
    ed.exe_dir = app_dir();
    std::string err;
    if (!load_rom_set(ed.rom, ed.rom_dir, err) || !ed.load_rom(err)) {
        load_error(ed.rom_dir, err);
        SDL_Quit();
        return 1;
    }
    ed.load_palette_cache();
    if (!opt.open.empty())
        ed.status = ed.open_levels(opt.open, err) ? "Opened " + opt.open : "Could not open " + opt.open + ": " + err;
    bool shot = !opt.screenshot.empty();
    if (shot) {
        if (ed.capturing) {
            while (!ed.capture.done) ed.capture.step();
            if (!ed.capture.save(pref_file("kyx_palettes.bin"), err))
                std::fprintf(stderr, "the captured colours are not kept: %s\n", err.c_str());
            ed.apply_capture();
            ed.capturing = false;
        }
        apply_view_options(ed, opt);
    }

    SDL_WindowFlags flags = shot ? 0 : SDL_WINDOW_RESIZABLE | SDL_WINDOW_MAXIMIZED;
    if (!SDL_CreateWindowAndRenderer("Kyxride - Level Editor", 1600, 960, flags, &ed.window, &ed.renderer)) {
        SDL_Log("window creation failed: %s", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    set_window_icon(ed.window);
    FramePacer pacer;
    pacer.use_vsync(ed.renderer);
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL3_InitForSDLRenderer(ed.window, ed.renderer);
    ImGui_ImplSDLRenderer3_Init(ed.renderer);
    ed.invalidate_all();

    int status = 0;
    int shot_frames = 0;
    bool quit = false;
    KeyRouting keys;
    MouseClicks clicks;
    keys.wait_for_field(
        ed.window, [](SDL_Event const& e) { return opens_save_popup(ed, e); }, [] { return ed.save_field_coming(); });
    for (;;) {
        bool close = false;
        keys.before_events();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            clicks.event(e);  // every one reaches the interface, now or after a field opens
            if (keys.to_interface(e)) ImGui_ImplSDL3_ProcessEvent(&e);
            if (e.type == SDL_EVENT_QUIT || e.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED) close = true;
            // Pictures drawn into textures are lost with them.
            if (e.type == SDL_EVENT_RENDER_TARGETS_RESET || e.type == SDL_EVENT_RENDER_DEVICE_RESET) ed.invalidate_all();
        }
        ImGui_ImplSDLRenderer3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        ImGui::NewFrame();
        clicks.new_frame();
        keys.new_frame();
        ed.frame(quit);
        ImGui::Render();
        SDL_SetRenderDrawColor(ed.renderer, 30, 30, 34, 255);
        SDL_RenderClear(ed.renderer);
        ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), ed.renderer);
        if (shot && shot_frames++ == 3) {
            if (!save_screenshot(ed.renderer, opt.screenshot, err)) {
                std::fprintf(stderr, "%s\n", err.c_str());
                status = 1;
            }
            ed.dirty = false;
            quit = true;
        }
        SDL_RenderPresent(ed.renderer);
        pacer.end_pass();
        if (close || quit) {
            if (!ed.dirty || confirm(ed.window, "You have unsaved edits. Quit without saving?", "Quit")) break;
            quit = false;
        }
    }

    keys.end_watch();
    ed.invalidate_all();
    if (ed.all_tiles_texture) SDL_DestroyTexture(ed.all_tiles_texture);
    ed.all_tiles_texture = nullptr;
    ed.drop_library_textures();
    ed.drop_frame_textures();
    ImGui_ImplSDLRenderer3_Shutdown();
    ImGui_ImplSDL3_Shutdown();
    ImGui::DestroyContext();
    SDL_DestroyRenderer(ed.renderer);
    SDL_DestroyWindow(ed.window);
    ed.renderer = nullptr;
    ed.window = nullptr;
    SDL_Quit();
    return status;
}
