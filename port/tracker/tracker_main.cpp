// The interactive tracker: start-up, the main loop's pass (events, dialogs, audio, interface,
// title, screenshot) and shutdown.
#include "tracker/tracker.h"

#include "game/icon.h"
#include "game/romsetup.h"
#include "game/screenshot.h"
#include "game/settings_file.h"
#include "game/term_signal.h"
#include "game/uiscale.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace trackerkyx {

namespace {

// The longest stretch a run without an audio device renders at once; older time is dropped.
constexpr u64 SILENT_BACKLOG_NS = 1000000000ull;
constexpr size_t SILENT_BLOCK = 4096;

// Sound still comes out: playback, a held key, speech, or the fading tail of a released note in
// the newest output or the meters. The stream holds only 50 ms, so each such pass feeds it.
bool sounding(App const& a) {
    tracker::Player const& p = a.player;
    if (p.playing || !a.held_keys.empty() || !p.speech.empty()) return true;
    for (s16 v : p.scope)
        if (v > 8 || v < -8) return true;
    for (float m : p.meter)
        if (m > 1.0f / 256) return true;
    return false;
}

std::string file_part(std::string const& path) {
    if (path.empty()) return "untitled";
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The layout file keeps, besides ImGui's window sizes in pixels, the menu size they were saved
// at ("[TrackerScale][Layout]" "Scale=2.5"); a layout read at another menu size has its window
// sizes taken to it, so that a window keeps its size in units of the scale. A layout without
// that line, or with a size the settings do not hold (1.00 to 2.50), is taken as it stands.
void* scale_open(ImGuiContext*, ImGuiSettingsHandler* handler, char const* name) {
    return std::strcmp(name, "Layout") == 0 ? handler : nullptr;
}

float g_layout_scale = 0;  // the menu size the layout file read was saved at, 0 when unknown

void scale_read_init(ImGuiContext*, ImGuiSettingsHandler*) { g_layout_scale = 0; }

void scale_read_line(ImGuiContext*, ImGuiSettingsHandler*, void*, char const* line) {
    float v = 0;
    if (std::sscanf(line, "Scale=%f", &v) == 1 && v * 100 >= float(MENU_SIZE_MIN) && v * 100 <= float(MENU_SIZE_MAX))
        g_layout_scale = v;
}

void scale_apply(ImGuiContext*, ImGuiSettingsHandler* handler) {
    float now = static_cast<App*>(handler->UserData)->ui_scale;
    if (g_layout_scale > 0) scale_saved_windows(now / g_layout_scale);
}

void scale_write(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    out->appendf("[TrackerScale][Layout]\nScale=%.2f\n\n", double(static_cast<App*>(handler->UserData)->ui_scale));
}

void add_layout_scale(App& app) {
    ImGuiSettingsHandler h;
    h.TypeName = "TrackerScale";
    h.TypeHash = ImHashStr("TrackerScale");
    h.ReadInitFn = scale_read_init;
    h.ReadOpenFn = scale_open;
    h.ReadLineFn = scale_read_line;
    h.ApplyAllFn = scale_apply;
    h.WriteAllFn = scale_write;
    h.UserData = &app;
    ImGui::AddSettingsHandler(&h);
}

}  // namespace

Interactive::~Interactive() { shutdown(); }

bool Interactive::start() {
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO)) {
        SDL_Log("SDL_Init failed: %s", SDL_GetError());
        return false;
    }
    sdl_ = true;
    end_on_term_signal();
    app_ = std::make_unique<App>();
    App& a = *app_;
    a.screenshot = options_.screenshot;
    a.load_settings();
    if (!SDL_CreateWindowAndRenderer("Kyxride - Tracker", 1400, 860, SDL_WINDOW_RESIZABLE, &a.window, &a.renderer)) {
        SDL_Log("window: %s", SDL_GetError());
        app_.reset();
        return false;
    }
    set_window_icon(a.window);
    pacer_.use_vsync(a.renderer);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    imgui_ = true;
    layout_path_ = a.settings_dir + "tracker_layout.ini";
    add_layout_scale(a);
    if (a.screenshot.empty())
        use_layout_file(layout_path_);
    else
        ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL3_InitForSDLRenderer(a.window, a.renderer);
    ImGui_ImplSDLRenderer3_Init(a.renderer);
    apply_ui_scale(a.ui_scale, 1.0f);

    // What went wrong at start is shown after what opening the song reported.
    std::vector<std::string> problems;
    auto roms = std::make_unique<RomSet>();
    std::string err;
    if (load_rom_set(*roms, find_roms(options_.roms), err)) {
        if (tracker::load_game_sounds(*roms, a.game_sounds, err))
            a.player.phrases = a.game_sounds.phrases;
        else
            problems.push_back("The game's sounds could not be read: " + err);
        a.roms = std::move(roms);
    } else if (!options_.roms.empty()) {
        // Only a folder the user named is worth a word; without one the ROMs are optional.
        problems.push_back("The ROM files could not be loaded: " + err);
    }
    a.player.set_song(&a.song);
    if (options_.open == "<demo>")
        a.do_action(ACTION_DEMO);
    else if (!options_.open.empty())
        a.open_song(options_.open);
    if (options_.view == "help") a.show_help = true;
    if (options_.view == "instrument") a.show_instrument_editor = true;
    if (options_.view == "import") a.show_import = a.game_sounds.ok;
    if (options_.view == "spread") a.show_spread = true;
    if (options_.view == "song") a.show_song = true;
    if (options_.play) a.player.play_song(0, 0);

    SDL_AudioSpec spec{SDL_AUDIO_S16LE, 2, int(std::lround(a.player.sample_rate()))};
    a.audio = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
    if (a.audio)
        SDL_ResumeAudioStreamDevice(a.audio);
    else
        problems.push_back(std::string("No audio output: ") + SDL_GetError());
    std::string report = a.status;
    for (std::string const& p : problems) report += (report.empty() ? "" : "; ") + p;
    if (!problems.empty()) a.set_status(report);
    screenshot_frame_ = options_.play ? 90 : 4;
    return true;
}

void Interactive::handle_event(SDL_Event const& e) {
    App& a = *app_;
    if (a.keys.to_interface(e)) ImGui_ImplSDL3_ProcessEvent(&e);
    switch (e.type) {
    case SDL_EVENT_QUIT:
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED: a.guarded_action(ACTION_QUIT); break;
    case SDL_EVENT_KEY_DOWN:
        if (a.keys.to_program(e)) a.key_down(e.key);
        break;
    case SDL_EVENT_KEY_UP: a.key_up(e.key); break;
    case SDL_EVENT_DROP_FILE:
        // A drop replaces unsaved changes only after the question.
        if (e.drop.data) {
            a.pending_open = e.drop.data;
            a.guarded_action(ACTION_OPEN_FILE);
        }
        break;
    default: break;
    }
}

void Interactive::audio_pass() {
    App& a = *app_;
    silent_frames_ = 0;
    if (a.audio) {
        int queued = SDL_GetAudioStreamQueued(a.audio) / 4;
        int wanted = int(a.player.sample_rate() * 0.05) - queued;
        if (wanted > 0) {
            buffer_.resize(size_t(wanted) * 2);
            a.player.render(buffer_.data(), size_t(wanted));
            SDL_PutAudioStreamData(a.audio, buffer_.data(), wanted * 4);
        }
        return;
    }
    u64 now = SDL_GetTicksNS();
    if (no_device_ns_ == 0) no_device_ns_ = now;
    u64 elapsed = std::min(now - no_device_ns_, SILENT_BACKLOG_NS);
    no_device_ns_ = now;
    u64 frames = u64(a.player.sample_rate() * double(elapsed) / 1e9);
    silent_frames_ = frames;
    buffer_.resize(SILENT_BLOCK * 2);
    while (frames > 0) {
        size_t n = size_t(std::min<u64>(frames, SILENT_BLOCK));
        a.player.render(buffer_.data(), n);
        frames -= n;
    }
}

void Interactive::take_screenshot() {
    App& a = *app_;
    a.quit = true;
    std::string err;
    if (!save_screenshot(a.renderer, a.screenshot, err)) {
        SDL_Log("%s", err.c_str());
        screenshot_failed_ = true;
    }
}

bool Interactive::pass() {
    App& a = *app_;
    if (a.quit) return false;
    pacer_.await(!a.screenshot.empty() || a.export_job || a.confirm_open || a.ui_scale_dirty || sounding(a) ||
                 interface_busy());
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(e);
    a.handle_dialog_results();
    a.poll_export();
    audio_pass();
    if (a.ui_scale_dirty) {
        apply_ui_scale(a.ui_scale, a.ui_scale / a.ui_scale_before);
        a.ui_scale_dirty = false;
    }
    ImGui_ImplSDLRenderer3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();
    a.draw();
    ImGui::Render();
    std::string title = "Kyxride - Tracker - " + file_part(a.path) + (a.modified ? " *" : "");
    SDL_SetWindowTitle(a.window, title.c_str());
    if (pacer_.draw_needed(ImGui::GetDrawData())) {
        SDL_SetRenderDrawColor(a.renderer, 20, 20, 24, 255);
        SDL_RenderClear(a.renderer);
        ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), a.renderer);
        if (!a.screenshot.empty() && ++a.frames == screenshot_frame_) take_screenshot();
        SDL_RenderPresent(a.renderer);
        pacer_.end_pass();
    }
    return true;
}

void Interactive::shutdown() {
    if (app_) {
        app_->export_job.reset();  // stopped first: it leaves no file, however long the rest takes
        end_file_dialogs();  // a dialog still open would stay on the screen after the program
        app_->save_settings();
        if (app_->audio) SDL_DestroyAudioStream(app_->audio);
        app_->audio = nullptr;
    }
    if (imgui_) {
        ImGui_ImplSDLRenderer3_Shutdown();
        ImGui_ImplSDL3_Shutdown();
        ImGui::DestroyContext();
        imgui_ = false;
    }
    if (app_) {
        if (app_->renderer) SDL_DestroyRenderer(app_->renderer);
        if (app_->window) SDL_DestroyWindow(app_->window);
        app_.reset();
    }
    if (sdl_) {
        SDL_Quit();
        sdl_ = false;
    }
}

int run_interactive(Options const& options) {
    Interactive run(options);
    if (!run.start()) return 1;
    while (run.pass()) {
    }
    bool failed = run.screenshot_failed();
    run.shutdown();
    return failed ? 1 : 0;
}

}  // namespace trackerkyx
