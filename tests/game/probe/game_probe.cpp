// The game program with a stand-in power-on routine: each frame it colours the palette, fills
// the playfield, places a few linked sprites and three objects, steps game_state and level and
// sends a sound command every 20 frames, so the shell has a moving picture and sound to show.
// Variables of the environment let the program tests look at the interface, in steps of at
// least one interface frame (not machine frames: a loaded machine may draw one frame a second,
// and a pass that far behind runs one machine frame): KYX_PROBE_CONTROLS=open|key|pad opens the
// controls window with F4 and, for key or pad, clicks the first action's first key or gamepad
// binding to start a capture; KYX_PROBE_HELP=1 opens the Help window with F1;
// KYX_PROBE_SCROLL=end scrolls every window and child region to its end; KYX_PROBE_RESIZE=WxH
// resizes the program's window to W x H at step 10, as the desktop does; KYX_PROBE_UI=FILE
// writes the interface windows' fits (support/imgui_fit.h) to FILE at step 30, with the picture
// of the same frame as the PNG KYX_PROBE_SHOT names, if any, and then ends the program;
// KYX_PROBE_TOUCH=FILE appends a line a step to FILE: "step N x X y Y coin C buttons B rotary R
// menu M drawn D captured P field F active A", with the window's place on the screen, whether
// coin 1 and which of the buttons (bit 0 button 1, bit 1 button 2) were on in a machine frame
// since the last step, the rotary step counter, whether the debug menu was shown, whether anything
// was drawn behind the interface's windows (the on-screen controls), whether the window held the
// mouse in relative mode, whether a field of the interface had the keyboard and the ImGui id of
// the item being used (hexadecimal, 0 for none); no line comes while the
// game is paused (no machine frame runs); the program ends once FILE.quit exists.
// KYX_PROBE_PAUSE="X Y" pauses the game at step 10 with a click at X, Y (a tap on PAUSE in touch
// mode), KYX_PROBE_PAUSE=key with the P key;
// KYX_PROBE_NOTICE=FILE writes, at the third interface frame that draws the pause notice (paused
// or not, interface frames go on), the windows' fits to FILE with a last line named "notice"
// giving the place and size of what was drawn over every window, and then ends the program.
#include "board/replacefile.h"
#include "game/screenshot.h"
#include "game/shell.h"
#include "runtime/logic.h"
#include "runtime/t11rt.h"
#include "support/imgui_fit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void draw_frame(unsigned n) {
    Board& b = *t11rt::B;
    for (int i = 0; i < 256; ++i) b.palette_ram[i] = static_cast<u16>(0x8000 | ((i * 0x0421 + n * 3) & 0x7FFF));
    for (int cell = 0; cell < 0x1000; ++cell) {
        b.playfield_ram[0][cell] = static_cast<u16>((cell + n) & 0x3FF);
        b.playfield_ram[1][cell] = static_cast<u16>((cell * 3 + n) & 0x3FF);
    }
    for (int e = 0; e < 4; ++e) {
        u16* w = &b.mo_ram[4 * e];
        int y = 100 + 40 * e;
        w[0] = static_cast<u16>(((512 - y - 32) & 0x1FF) << 6);
        w[1] = static_cast<u16>((1 << 11) | (e * 16));
        w[2] = static_cast<u16>(((60 + 90 * e + n) % 480) << 6);
        w[3] = static_cast<u16>(((e + 1) & 3) << 3);
    }
    u8* ram = t11rt::RAM;
    for (int slot = 0; slot < 3; ++slot) {
        ram[0x0370 + slot] = 1;
        u16 sx = static_cast<u16>((100 + 120 * slot) << 6), sy = static_cast<u16>(0x8000 - ((150 + 30 * slot) << 6));
        ram[0x0630 + 2 * slot] = static_cast<u8>(sx), ram[0x0631 + 2 * slot] = static_cast<u8>(sx >> 8);
        ram[0x0670 + 2 * slot] = static_cast<u8>(sy), ram[0x0671 + 2 * slot] = static_cast<u8>(sy >> 8);
    }
    ram[0x018F] = static_cast<u8>((n / 60) % 10);  // game_state
    ram[0x0F59] = static_cast<u8>((n / 120) % 8);  // level
}

// The centre of the button of binding `slot` (0 or 2: the first key or gamepad input) in the
// controls window's first row, in whichever layout was drawn.
bool first_binding(int slot, ImVec2& at) {
    ImGuiWindow* w = ImGui::FindWindowByName("Controls");
    if (!w) return false;
    ImGuiTable* t = nullptr;  // the layout drawn in the last frame
    for (char const* id : {"bindings", "bindings_stacked"})
        if (ImGuiTable* drawn = ImGui::TableFindByID(w->GetID(id)); drawn && drawn->LastFrameActive == ImGui::GetFrameCount())
            t = drawn;
    if (!t) return false;
    int column = t->ColumnsCount == 5 ? 1 + slot : 1 + slot / 2;
    ImGuiStyle const& style = ImGui::GetStyle();
    ImGuiTableColumn const& c = t->Columns[column];
    float header = ImGui::GetFontSize() + 2 * style.CellPadding.y;
    at = ImVec2((c.MinX + c.MaxX) / 2, t->OuterRect.Min.y + header + style.CellPadding.y + ImGui::GetFrameHeight() / 2);
    return true;
}

void press(SDL_Keycode key, SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = key;
    e.key.scancode = code;
    e.key.down = true;
    SDL_PushEvent(&e);
}

// The program's window, or null.
SDL_Window* first_window() {
    SDL_Window** windows = SDL_GetWindows(nullptr);
    SDL_Window* const first = windows ? windows[0] : nullptr;
    SDL_free(windows);
    return first;
}

// The picture the window shows: between passes the renderer still holds the frame it presented
// last (the tests draw with SDL's software renderer).
bool write_shown_picture(char const* path, std::string& err) {
    SDL_Window* const window = first_window();
    SDL_Renderer* r = window ? SDL_GetRenderer(window) : nullptr;
    if (!r) {
        err = "no window";
        return false;
    }
    return save_screenshot(r, path, err);
}

// The cabinet inputs of the machine frames since the last step (KYX_PROBE_TOUCH).
struct TouchSeen {
    bool coin = false;
    int buttons = 0;
};
TouchSeen g_touch_seen;

void report_touch(char const* report, int n) {
    Inputs const& in = t11rt::B->inputs;
    SDL_Window* const window = first_window();
    int x = 0, y = 0;
    if (window) SDL_GetWindowPosition(window, &x, &y);
    ImGuiWindow* menu = ImGui::FindWindowByName("Debug (Tab)");
    // The last frame's list drawn behind the interface's windows; ImGui empties it at the next frame.
    ImDrawList const* behind = static_cast<ImGuiViewportP*>(ImGui::GetMainViewport())->BgFgDrawLists[0];
    bool captured = window && SDL_GetWindowRelativeMouseMode(window);
    if (std::FILE* f = std::fopen(report, "a")) {
        std::fprintf(f, "step %d x %d y %d coin %d buttons %d rotary %d menu %d drawn %d captured %d field %d active %x\n",
                     n, x, y, g_touch_seen.coin ? 1 : 0, g_touch_seen.buttons, in.rotary_steps,
                     menu && menu->Active ? 1 : 0, behind && behind->VtxBuffer.Size > 0 ? 1 : 0, captured ? 1 : 0,
                     ImGui::GetIO().WantTextInput ? 1 : 0, unsigned(ImGui::GetActiveID()));
        std::fclose(f);
    }
    g_touch_seen = {};
    if (std::FILE* quit = std::fopen((std::string(report) + ".quit").c_str(), "r")) {
        std::fclose(quit);
        SDL_Event e{};
        e.type = SDL_EVENT_QUIT;
        SDL_PushEvent(&e);
    }
}

// The mouse clicked at x, y as SDL gives it: moved there, the left button down and up.
void click(float x, float y) {
    SDL_Window* const window = first_window();
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.windowID = window ? SDL_GetWindowID(window) : 0;
    e.motion.x = x, e.motion.y = y;
    SDL_PushEvent(&e);
    for (bool down : {true, false}) {
        e = {};
        e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
        e.button.windowID = window ? SDL_GetWindowID(window) : 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.down = down;
        e.button.clicks = 1;
        e.button.x = x, e.button.y = y;
        SDL_PushEvent(&e);
    }
}

// Called by the interface at the end of each of its frames (KYX_PROBE_NOTICE).
void on_rendered(ImGuiContext*, ImGuiContextHook* hook) {
    static int seen = 0;
    char const* const report = static_cast<char const*>(hook->UserData);
    ImDrawList const* front = static_cast<ImGuiViewportP*>(ImGui::GetMainViewport())->BgFgDrawLists[1];
    if (!front || front->VtxBuffer.Size == 0 || ++seen != 3) return;
    ImVec2 lo = front->VtxBuffer[0].pos, hi = lo;
    for (ImDrawVert const& v : front->VtxBuffer) lo = ImMin(lo, v.pos), hi = ImMax(hi, v.pos);
    testsupport::WindowFit notice;
    notice.name = "notice";
    notice.x = lo.x, notice.y = lo.y, notice.w = hi.x - lo.x, notice.h = hi.y - lo.y;
    std::vector<testsupport::WindowFit> fits = testsupport::window_fits();
    fits.push_back(notice);
    if (std::FILE* f = std::fopen(report, "w")) {
        std::fputs(testsupport::fit_report(fits).c_str(), f);
        std::fclose(f);
    }
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
}

// Counts its steps in interface frames: one step at the first machine frame after a new one was
// drawn (several machine frames, or none, may run between two).
void probe_ui() {
    static char const* const controls = std::getenv("KYX_PROBE_CONTROLS");
    static char const* const help = std::getenv("KYX_PROBE_HELP");
    static char const* const scroll = std::getenv("KYX_PROBE_SCROLL");
    static char const* const resize = std::getenv("KYX_PROBE_RESIZE");
    static char const* const report = std::getenv("KYX_PROBE_UI");
    static char const* const shot = std::getenv("KYX_PROBE_SHOT");
    static char const* const touch = std::getenv("KYX_PROBE_TOUCH");
    static char const* const pause = std::getenv("KYX_PROBE_PAUSE");
    static char const* const notice = std::getenv("KYX_PROBE_NOTICE");
    static int seen = 0, n = 0;
    if (touch && t11rt::B) {
        g_touch_seen.coin |= t11rt::B->inputs.coin1 != 0;
        g_touch_seen.buttons |= (t11rt::B->inputs.button1 ? 1 : 0) | (t11rt::B->inputs.button2 ? 2 : 0);
    }
    if (!ImGui::GetCurrentContext() || ImGui::GetFrameCount() == seen) return;
    seen = ImGui::GetFrameCount();
    if (++n == 1 && notice) {
        ImGuiContextHook hook;
        hook.Type = ImGuiContextHookType_RenderPost;
        hook.Callback = on_rendered;
        hook.UserData = const_cast<char*>(notice);
        ImGui::AddContextHook(ImGui::GetCurrentContext(), &hook);
    }
    if (touch) report_touch(touch, n);
    if (controls && n == 3) press(SDLK_F4, SDL_SCANCODE_F4);
    if (help && n == 3) press(SDLK_F1, SDL_SCANCODE_F1);
    float tx = 0, ty = 0;
    if (pause && n == 10 && std::strcmp(pause, "key") == 0) press(SDLK_P, SDL_SCANCODE_P);
    else if (pause && n == 10 && std::sscanf(pause, "%f %f", &tx, &ty) == 2) click(tx, ty);
    int w = 0, h = 0;
    if (resize && n == 10 && std::sscanf(resize, "%dx%d", &w, &h) == 2 && first_window()) SDL_SetWindowSize(first_window(), w, h);
    if (scroll && n >= 10)
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) ImGui::SetScrollY(w, w->ScrollMax.y);
    ImVec2 at;
    if (controls && n == 20 && std::strcmp(controls, "open") != 0 && first_binding(std::strcmp(controls, "pad") ? 0 : 2, at)) {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(at.x, at.y);
        io.AddMouseButtonEvent(0, true);
        io.AddMouseButtonEvent(0, false);
    }
    if (report && n == 30) {
        if (std::FILE* f = std::fopen(report, "w")) {
            std::fputs(testsupport::fit_report(testsupport::window_fits()).c_str(), f);
            std::fclose(f);
        }
        std::string err;
        if (shot && !write_shown_picture(shot, err)) std::fprintf(stderr, "probe: no picture: %s\n", err.c_str());
        SDL_Event quit{};
        quit.type = SDL_EVENT_QUIT;
        SDL_PushEvent(&quit);
    }
}

void power_on() {
    t11rt::ww(0x15A0, 0);  // release the sound CPU
    for (unsigned n = 0;; ++n) {
        draw_frame(n);
        probe_ui();
        if (n % 20 == 10) t11rt::ww(0x1680, n % 40 == 10 ? 0x17 : 0x21);
        for (int i = 0; i < 13866; ++i) logic::tick(0x8000, 12);
    }
}

}  // namespace

int main(int argc, char** argv) {
    fail_writes_past_file_size_limit();
    logic::set_stand_in(logic::Routine{"F", 0x8000, "power_on", nullptr, power_on, logic::REGISTER, 0});
    return run_game(argc, argv);
}
