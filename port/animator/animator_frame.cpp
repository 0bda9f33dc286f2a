// The window, the per-frame order of work, the panel layout with its splitters and the frame
// loop's pass.
#include "animator/animator.h"

#include "game/docview.h"
#include "game/icon.h"
#include "game/settings_file.h"
#include "game/uiscale.h"

#include <SDL3/SDL.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace anim {

namespace {

constexpr char const* TOOL_NAMES[TOOL_COUNT] = {"Move", "Points", "Boxes", "Pencil", "Eraser", "Fill", "Eyedropper"};
constexpr char const* TOOL_KEYS[TOOL_COUNT] = {"V", "P", "X", "B", "E", "G", "I"};

// A draggable divider; `value` is in unscaled units, changed by the mouse while held.
void splitter(char const* id, bool vertical, ImVec2 size, float& value, float min, float max, float sign) {
    float s = ImGui::GetFontSize() / 13.0f;
    ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton(id, size);
    bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
    if (hovered || held) ImGui::SetMouseCursor(vertical ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    if (held) {
        ImVec2 d = ImGui::GetIO().MouseDelta;
        value = std::min(max, std::max(min, value + sign * (vertical ? d.x : d.y) / s));
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec4 c = ImGui::GetStyleColorVec4(hovered || held ? ImGuiCol_SeparatorHovered : ImGuiCol_Separator);
    float thick = hovered || held ? 3.0f : 1.0f;
    if (!(hovered || held)) c.w *= 0.5f;
    if (vertical) {
        float x = std::floor(p.x + size.x / 2);
        dl->AddLine(ImVec2(x, p.y), ImVec2(x, p.y + size.y), ImGui::GetColorU32(c), thick);
    } else {
        float y = std::floor(p.y + size.y / 2);
        dl->AddLine(ImVec2(p.x, y), ImVec2(p.x + size.x, y), ImGui::GetColorU32(c), thick);
    }
}

}  // namespace

char const* tool_name(Tool t) {
    int i = int(t);
    return i >= 0 && i < TOOL_COUNT ? TOOL_NAMES[i] : "";
}

char const* tool_key(Tool t) {
    int i = int(t);
    return i >= 0 && i < TOOL_COUNT ? TOOL_KEYS[i] : "";
}

App::App() = default;
App::~App() = default;

bool App::init_window(int w, int h, bool test) {
    SDL_WindowFlags flags = test ? 0 : SDL_WINDOW_RESIZABLE;
    if (!SDL_CreateWindowAndRenderer(APP_TITLE, w, h, flags, &window, &renderer)) {
        SDL_Log("window creation failed: %s", SDL_GetError());
        window = nullptr;
        renderer = nullptr;
        return false;
    }
    // A test run keeps exactly the size it asked for.
    if (!test) SDL_SetWindowMinimumSize(window, 960, 600);
    set_window_icon(window);
    pacer.use_vsync(renderer);
    return true;
}

void App::init_imgui(bool script) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    imgui_ready = true;
    ImGuiIO& io = ImGui::GetIO();
    layout_path = test_run || settings_dir.empty() ? "" : settings_dir + "animator_layout.ini";
    if (layout_path.empty())
        io.IniFilename = nullptr;
    else
        use_layout_file(layout_path);
    if (script) io.ConfigInputTrickleEventQueue = false;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL3_InitForSDLRenderer(window, renderer);
    ImGui_ImplSDLRenderer3_Init(renderer);
    apply_ui_scale(menu_size, 1.0f);
    now = [] { return ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0; };
    input_busy = [] {
        if (!ImGui::GetCurrentContext()) return false;
        return ImGui::IsMouseDown(ImGuiMouseButton_Left) || ImGui::IsMouseDown(ImGuiMouseButton_Right) ||
               ImGui::IsMouseDown(ImGuiMouseButton_Middle) || ImGui::IsAnyItemActive();
    };
}

void App::note_item(std::string const& key) {
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ui_items[key] = {a.x, a.y, b.x, b.y};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 c = dl->GetClipRectMin(), d = dl->GetClipRectMax();
    ui_clips[key] = {c.x, c.y, d.x, d.y};
}

void App::frame() {
    ImGuiIO& io = ImGui::GetIO();
    keys.new_frame();
    ui_items.clear();
    ui_clips.clear();
    process_dialogs();
    double t = ImGui::GetTime();
    if (t - last_poll > 0.5) {
        last_poll = t;
        poll_files();
    }
    advance_playback(io.DeltaTime);
    handle_shortcuts();
    ui_menu();
    ui_layout();
    ui_rom_browser();
    ui_slicer();
    ui_export();
    if (!std::exchange(check_started, false)) advance_full_check();  // one step a frame
    ui_check();
    ui_help();
    ui_drop_popup();
    settle_edits();
    close_merge_if_idle();
    apply_title();
}

void App::ui_layout() {
    float s = ImGui::GetFontSize() / 13.0f;
    float u = std::floor(6 * s);
    ImGuiViewport const* vp = ImGui::GetMainViewport();
    float hb = ImGui::GetFrameHeight() + 4 * s;
    ImVec2 pos = vp->WorkPos, size = vp->WorkSize;

    // Each side panel may grow while the canvas keeps 420 units; its least size (160 and 200
    // units) gives way where it would take more than 30 % of the width, so at a large menu size
    // in a small window the canvas keeps 40 %.
    float ms = std::max((size.x / s - 420) / 2, std::min(200.0f, 0.3f * size.x / s));
    float H = size.y - hb;

    // The canvas keeps a third of the window's height below its toolbar. The toolbar and the
    // transport share the rows that leaves above the timeline's ruler and its track rows (two
    // where the two keep three rows between them, else one): each takes what it needs where the
    // rows suffice, else about half, and shows the rest of its controls behind its "More" button.
    float const canvas_min = std::floor(vp->Size.y / 3);
    float const row = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
    float const track = timeline_track_h > 0 ? timeline_track_h : 80 * s;
    float const free = H - u - canvas_min - canvas_hint_h - track;
    float const second = std::floor(50 * s);  // a track row of the timeline
    int const rows = std::max(2, int((free - second) / row) >= 3 ? int((free - second) / row) : int(free / row));
    int const transport_share = std::min(transport_rows_need, std::max(1, rows / 2));
    bar_rows_max = std::max(1, std::min(bar_rows_need, rows - transport_share));
    transport_rows_max = std::max(1, rows - bar_rows_max);
    // The timeline takes at most what the canvas leaves, and at least its transport, ruler and
    // two track rows as far as that room allows (never less than 120 units where it has them).
    float const most = std::max(H - u - canvas_bar_h - canvas_min, 0.0f) / s;
    float const least = std::max(std::min(timeline_need_h, H - u - canvas_bar_h - canvas_min) / s, std::min(120.0f, most));
    float const mt = std::max(most, least), lt = least;
    left_w = std::min(std::max(left_w, std::min(160.0f, ms)), ms);
    right_w = std::min(std::max(right_w, std::min(200.0f, ms)), ms);
    timeline_h = std::min(std::max(timeline_h, lt), mt);

    float L = std::floor(left_w * s), R = std::floor(right_w * s), T = std::floor(timeline_h * s);
    float C = std::max(size.x - L - R - 2 * u, 100.0f);
    float G = std::max(H - T - u, 80.0f);
    layout_left = L;
    layout_right = R;
    layout_timeline = T;

    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(ImVec2(size.x, H));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGuiWindowFlags host = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                            ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse |
                            ImGuiWindowFlags_NoBringToFrontOnFocus;
    bool open = ImGui::Begin("##host", nullptr, host);
    ImGui::PopStyleVar(2);
    if (open) {
        ImVec2 o = ImGui::GetCursorScreenPos();
        ImGuiWindowFlags fixed = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
        if (ImGui::BeginChild("left", ImVec2(L, H), ImGuiChildFlags_Borders, fixed)) ui_left_panel();
        ImGui::EndChild();

        ImGui::SetCursorScreenPos(ImVec2(o.x + L, o.y));
        splitter("##split_l", true, ImVec2(u, H), left_w, std::min(160.0f, ms), ms, 1);

        float cx = o.x + L + u;
        ImGui::SetCursorScreenPos(ImVec2(cx, o.y));
        if (ImGui::BeginChild("canvas", ImVec2(C, G), ImGuiChildFlags_None, fixed)) ui_canvas();
        ImGui::EndChild();
        ImGui::SetCursorScreenPos(ImVec2(cx, o.y + G));
        splitter("##split_t", false, ImVec2(C, u), timeline_h, lt, mt, -1);
        ImGui::SetCursorScreenPos(ImVec2(cx, o.y + G + u));
        if (ImGui::BeginChild("timeline_panel", ImVec2(C, T))) {
            ui_transport();
            ui_timeline();
        }
        ImGui::EndChild();

        ImGui::SetCursorScreenPos(ImVec2(cx + C, o.y));
        splitter("##split_r", true, ImVec2(u, H), right_w, std::min(200.0f, ms), ms, -1);
        ImGui::SetCursorScreenPos(ImVec2(cx + C + u, o.y));
        if (ImGui::BeginChild("inspector", ImVec2(R, H), ImGuiChildFlags_Borders)) ui_inspector();
        ImGui::EndChild();
    }
    ImGui::End();
    ui_status_bar(hb);
}

void App::apply_title() {
    if (!window) return;
    std::string t = window_title();
    char const* cur = SDL_GetWindowTitle(window);
    if (!cur || t != cur) SDL_SetWindowTitle(window, t.c_str());
}

void App::shutdown() {
    end_file_dialogs();  // a dialog still open would stay on the screen after the program
    drop_textures();
    if (slicer_texture) SDL_DestroyTexture(slicer_texture);
    slicer_texture = nullptr;
}

void App::close_window() {
    if (imgui_ready) {
        ImGui_ImplSDLRenderer3_Shutdown();
        ImGui_ImplSDL3_Shutdown();
        ImGui::DestroyContext();
        imgui_ready = false;
        now = nullptr;
        input_busy = nullptr;
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
}

bool App::handle_event(SDL_Event const& e, bool& drop_complete) {
    if (keys.to_interface(e)) ImGui_ImplSDL3_ProcessEvent(&e);
    switch (e.type) {
    case SDL_EVENT_QUIT: quit_requested = true; break;
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
        if (window && e.window.windowID == SDL_GetWindowID(window)) quit_requested = true;
        break;
    case SDL_EVENT_DROP_FILE:
        if (e.drop.data) dropped.emplace_back(e.drop.data);
        return true;
    case SDL_EVENT_DROP_COMPLETE: drop_complete = true; break;
    default: break;
    }
    return false;
}

bool App::loop_pass(FrameLoop& loop) {
    // A test run draws every frame; a change (an edit, a reload) or the project check keeps the full rate.
    bool const changed = std::exchange(paced_change_count, change_count) != change_count;
    pacer.await(test_run || playing || changed || full_check_running() || scale_pending || !dropped.empty() ||
                drop_popup || interface_busy());
    SDL_Event e;
    bool file_dropped = false, drop_complete = false;
    while (SDL_PollEvent(&e))
        if (handle_event(e, drop_complete)) file_dropped = true;
    if (!dropped.empty() && (!file_dropped || drop_complete)) handle_drop();
    if (scale_pending) {
        apply_ui_scale(menu_size, scale_arg);
        scale_pending = false;
    }

    ImGui_ImplSDLRenderer3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    if (loop.before_frame) loop.before_frame();
    bool const checking = full_check_running();  // through this frame's step
    ImGui::NewFrame();
    frame();
    ImGui::Render();
    bool end = false;
    if (pacer.draw_needed(ImGui::GetDrawData())) {
        SDL_SetRenderDrawColor(renderer, 24, 26, 30, 255);
        SDL_RenderClear(renderer);
        ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer);

        ++loop.frames;
        if (loop.script_shot) {
            std::string path = loop.script_shot();
            std::string error;
            if (!path.empty() && !save_window(renderer, path, &error) && loop.script_shot_failed)
                loop.script_shot_failed(error);
        } else if (!loop.shot_path.empty() && loop.frames >= shot_frames && !checking) {
            // A picture of the project check shows what it found, the status bar too.
            if (!save_window(renderer, loop.shot_path)) loop.shot_failed = true;
            end = true;
        }
        SDL_RenderPresent(renderer);
        pacer.end_pass();
    }
    if (quit_requested) {
        quit_requested = false;
        if (confirm_discard(AFTER_QUIT, "")) end = true;
    }
    if (loop.script_done && loop.script_done()) end = true;
    return !end;
}

bool save_window(SDL_Renderer* renderer, std::string const& path, std::string* error) {
    auto failed = [&](std::string const& why) {
        SDL_Log("screenshot: %s", why.c_str());
        if (error) *error = why;
        return false;
    };
    SDL_Surface* shot = SDL_RenderReadPixels(renderer, nullptr);
    if (!shot) return failed(SDL_GetError());
    SDL_Surface* rgba = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_RGBA32);
    SDL_DestroySurface(shot);
    if (!rgba) return failed(SDL_GetError());
    Rgba image;
    image.w = rgba->w;
    image.h = rgba->h;
    image.pixels.resize(size_t(rgba->w) * size_t(rgba->h));
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.pixels[size_t(y) * size_t(rgba->w)],
                    static_cast<u8 const*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(rgba->w) * 4);
    SDL_DestroySurface(rgba);
    for (u32& p : image.pixels) p |= 0xFF000000u;
    std::string why;
    if (!save_png(path, image, why)) return failed(why);
    return true;
}

}  // namespace anim
